#include "player/run_player.h"

#include "player/tolvik.h"
#include "render/player_scene.h"
#include "utility/crash_dump.h"
#include "utility/exit_time_limit.h"
#include "utility/scope_guard.h"

#include <ole2.h>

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
    ::OleInitialize(nullptr);
    utility::scope_guard uninitialise(::OleUninitialize);

    tolvik player;
    player.close_time_limit = &closing;
    // Before the window exists: media another tolvik hands over once it
    // does replace these.
    player.main_window.startup_media = media;
    player.main_window.create_window();
    player.scene.reset(new player_scene(&player, &player.main_window));
    player.main_window.attach(player.scene.get());
    const int result = player.message_loop();
    // A failed GetMessageW leaves the render thread running; end it first.
    if (player.render_thread != nullptr) player.stop_render_thread();
    return result;
}
