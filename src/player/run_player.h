// The whole life of the program; returns the process exit code. The media,
// when there are any, make the playlist and the first one plays once the
// window and its device are up.
#pragma once

#include <string>
#include <vector>

int run_player(const std::vector<std::wstring>& media = std::vector<std::wstring>());
