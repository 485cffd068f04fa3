// The whole life of the program; returns the process exit code.
#pragma once

int run_player();
