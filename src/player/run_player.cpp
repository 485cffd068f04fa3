#include "player/run_player.h"

#include "player/player_bring_up.h"
#include "utility/crash_dump.h"
#include "utility/exit_time_limit.h"

#include <sstream>

namespace {

// From the main window's destruction to the end of run_player: normally a
// tenth of that.
const DWORD close_time_limit = 1000;

std::string close_time_limit_line()
{
    std::ostringstream line;
    line << "Warning: the player was still closing after " << close_time_limit << " ms; the process ends now";
    return line.str();
}

} // namespace

int run_player(const std::vector<std::wstring>& media)
{
    utility::install_crash_dump_filter();
    // Stopping, unloading and releasing the graph wait for the platform's
    // filters, and a filter that never answers (a parser stuck on a damaged
    // file) would keep the process for good: closing ends it in time anyway.
    utility::exit_time_limit closing(close_time_limit, 0, close_time_limit_line());
    player_bring_up<> brought_up(bring_up::core_only);
    tolvik& player = brought_up.player();
    player.close_time_limit = &closing;
    // Before the window exists: media another tolvik hands over once it
    // does replace these.
    player.main_window.startup_media = media;
    open_main_window(player);
    // A failed GetMessageW leaves the render thread running: the core ends
    // it first when it goes.
    return player.message_loop();
}
