// The taskbar button following the player: made when the shell says so,
// then kept up to date by the window's timer.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "utility/scoped_lock.h"

void player_window::onTaskbarButtonCreated(HWND hwnd)
{
    if (!taskbar.button_created(hwnd, player->state)) {
        ::KillTimer(hwnd, taskbar_timer);
        return;
    }
    follow_taskbar(hwnd);
    ::SetTimer(hwnd, taskbar_timer, taskbar_tick, nullptr);
}

void player_window::follow_taskbar(HWND hwnd)
{
    if (!taskbar.active()) {
        ::KillTimer(hwnd, taskbar_timer);
        return;
    }
    const player_state state = player->state;
    // Only a medium in the graph has a position to read; while a load holds
    // the player's lock, the place the last frame read.
    const bool positioned = state == player_state::playing || state == player_state::paused;
    float percent = -1.0f;
    if (positioned) {
        utility::scoped_try_lock hold(player->player_lock);
        percent = hold.locked ? player->playback_percent() : player->kept_position;
    }
    taskbar.follow(hwnd, state, percent, ::GetTickCount64());
}
