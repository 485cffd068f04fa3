// The whole life of the program; returns the process exit code. The media,
// when there are any, make the playlist and the first one plays once the
// window and its device are up. The core's type is a parameter, so that a
// test program can run a core of its own derived from tolvik.
#pragma once

#include "player/player_bring_up.h"
#include "utility/crash_dump.h"
#include "utility/exit_time_limit.h"

#include <string>
#include <vector>

// From the main window's destruction to the end of run_player: normally a
// tenth of that.
const DWORD player_close_time_limit = 1000;

// The trace line of a close that took longer than that.
std::string close_time_limit_line();

// The brought-up core's window and message loop, `closing` started once
// the window is gone.
int run_brought_up(tolvik& player, utility::exit_time_limit& closing, const std::vector<std::wstring>& media);

template <class core = tolvik>
int run_player(const std::vector<std::wstring>& media = std::vector<std::wstring>())
{
    utility::install_crash_dump_filter();
    // Stopping, unloading and releasing the graph wait for the platform's
    // filters, and a filter that never answers (a parser stuck on a damaged
    // file) would keep the process for good: closing ends it in time anyway.
    utility::exit_time_limit closing(player_close_time_limit, 0, close_time_limit_line());
    player_bring_up<core> brought_up(bring_up::core_only);
    return run_brought_up(brought_up.player(), closing, media);
}
