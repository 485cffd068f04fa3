#include "player/run_player.h"

#include <sstream>

std::string close_time_limit_line()
{
    std::ostringstream line;
    line << "Warning: the player was still closing after " << player_close_time_limit << " ms; the process ends now";
    return line.str();
}

int run_brought_up(tolvik& player, utility::exit_time_limit& closing, const std::vector<std::wstring>& media)
{
    player.close_time_limit = &closing;
    // Before the window exists: media another tolvik hands over once it
    // does replace these.
    player.main_window.startup_media = media;
    open_main_window(player);
    // A failed GetMessageW leaves the render thread running: the core ends
    // it first when it goes.
    return player.message_loop();
}
