/*
 * Sets up crash dumps, OLE, the player, its window and its scene, then runs the message loop and
 * returns its result.
 */
#include "player/run_player.h"

#include "player/tolvik.h"
#include "render/player_scene.h"
#include "utility/crash_dump.h"
#include "utility/scope_guard.h"

#include <ole2.h>

int run_player(const std::vector<std::wstring>& media)
{
    utility::install_crash_dump_filter();
    ::OleInitialize(nullptr);
    // Declared before the player and so destroyed after it: OLE is still initialised while the
    // player's destructor releases its COM interfaces.
    utility::scope_guard uninitialise(::OleUninitialize);

    tolvik player;
    player.main_window.create_window();
    player.scene.reset(new player_scene(&player, &player.main_window));
    player.main_window.attach(player.scene.get());
    player.main_window.startup_media = media;
    const int result = player.message_loop();
    // A failed GetMessageW leaves the render thread running; end it first.
    if (player.render_thread != nullptr) player.stop_render_thread();
    return result;
}
