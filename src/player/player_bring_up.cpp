/*
 * Pairs OLE's start and end, and joins the main window to its scene.
 */
#include "player/player_bring_up.h"

#include "render/player_scene.h"

#include <ole2.h>

// S_FALSE (OLE already initialised on this thread) counts as success and needs its own
// OleUninitialize.
ole_initialisation::ole_initialisation() : initialised(SUCCEEDED(::OleInitialize(nullptr))) {}

ole_initialisation::~ole_initialisation()
{
    if (initialised) ::OleUninitialize();
}

void open_main_window(tolvik& player)
{
    player.main_window.create_window();
    player.scene.reset(new player_scene(&player, &player.main_window));
    player.main_window.attach(player.scene.get());
}
