// The keys that are not accelerators (seeking, the volume, full screen,
// the frame step, the subtitles), the mouse wheel and the media keys.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "shell/key_actions.h"

bool player_window::onKeyDown(HWND hwnd, WPARAM key, LPARAM flags)
{
    // Bit 30: the key was already down, so this is its auto-repeat.
    const bool repeated = (flags & (1 << 30)) != 0;
    const held_modifiers modifiers{::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
                                   ::GetKeyState(VK_MENU) < 0};
    const key_action action = action_for_key(static_cast<unsigned int>(key), modifiers, repeated);
    switch (action) {
    case key_action::none: return false;
    case key_action::seek_start: player->seek_to_start(repeated); return true;
    case key_action::volume_up: player->step_volume(1); return true;
    case key_action::volume_down: player->step_volume(-1); return true;
    case key_action::mute: player->toggle_mute(); return true;
    case key_action::subtitles: player->toggle_subtitles(); return true;
    case key_action::subtitles_earlier: player->shift_subtitles(-1); return true;
    case key_action::subtitles_later: player->shift_subtitles(1); return true;
    // As a double click does.
    case key_action::full_screen:
        ::SendMessageW(hwnd, WM_SYSCOMMAND, player->full_screen ? SC_RESTORE : SC_MAXIMIZE, 0);
        return true;
    case key_action::leave_full_screen:
        if (player->full_screen) ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return true;
    case key_action::frame_step: player->step_frame(); return true;
    default: player->seek_by(seek_offset(action), repeated); return true;
    }
}

bool player_window::onMouseWheel(HWND hwnd, int delta, int x, int y)
{
    // The wheel goes to the window with the keyboard, wherever the pointer
    // is; only over the window is it the volume's.
    RECT bounds;
    if (!::GetWindowRect(hwnd, &bounds) || !::PtInRect(&bounds, POINT{x, y})) return false;
    player->step_volume(controls::take_wheel_notches(wheel_remainder, delta));
    return true;
}

bool player_window::onAppCommand(HWND hwnd, LPARAM lparam)
{
    const int command = command_for_app_command(GET_APPCOMMAND_LPARAM(lparam));
    if (command == 0) return false;
    onCommand(hwnd, command, nullptr, 0);
    return true;
}
