// Which mouse messages the controls take, the drags of the position bar and
// the volume, and what a click on a button or a title spot does.
#include "controls/player_controls.h"

#include "resource.h"

#include <windowsx.h>

namespace {

struct command_binding {
    int control;
    WPARAM command;
};

// Buttons that post a menu command to the window.
const command_binding button_commands[] = {
    {controls::play_button, ID_PLAY},
    {controls::play_pause_button, ID_PLAY_PAUSE},
    {controls::stop_button, ID_STOP},
    {controls::previous_button, ID_PREVIOUS},
    {controls::next_button, ID_NEXT},
    {controls::eject_button, ID_OPEN_FILE},
};

dimensions window_extent(HWND window, POINT* top_left = nullptr)
{
    RECT r = {};
    ::GetWindowRect(window, &r);
    if (top_left != nullptr) *top_left = {r.left, r.top};
    return size_of(r);
}

void post(HWND window, UINT message, WPARAM command) { ::PostMessageW(window, message, command, 0); }

} // namespace

bool player_controls::wants_message(HWND window, UINT message, WPARAM, LPARAM)
{
    if (dragging_position || dragging_volume) return true;
    if (message < WM_MOUSEMOVE || message > WM_LBUTTONDBLCLK) return false;
    // Asked last: every message the window gets comes here (each frame's
    // two requests too), and under Wine the capture is a round trip to the
    // server. Nothing is claimed while another window holds the mouse.
    if (::GetCapture() != nullptr) return false;

    // Where the pointer was when the message was queued, not where the
    // message says: the two differ for messages sent on by other code.
    const DWORD position = ::GetMessagePos();
    POINT origin;
    const dimensions size = window_extent(window, &origin);
    const int x = GET_X_LPARAM(position) - origin.x;
    const int y = GET_Y_LPARAM(position) - origin.y;
    const RECT thumb_area = controls::thumb_rect(thumb.shape->vertices.data(), size.height);
    return controls::on_controls(layout, metrics_for(size.width, size.height), thumb_area, x, y);
}

LRESULT player_controls::message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const int x = GET_X_LPARAM(lparam);
    const int y = GET_Y_LPARAM(lparam);
    switch (message) {
    case WM_MOUSEMOVE:
        on_mouse_move(window, x, y, wparam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        on_left_press(window, x, y);
        return 0;
    case WM_LBUTTONUP:
        on_left_release(window, x, y);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse during a drag (a window coming to
        // the front): the release will not come here, so the drag ends
        // without acting. The window sees the message as well.
        if (reinterpret_cast<HWND>(lparam) != window) {
            dragging_position = false;
            dragging_volume = false;
        }
        return owner_window->message_proc(window, message, wparam, lparam);
    default:
        return owner_window->message_proc(window, message, wparam, lparam);
    }
}

void player_controls::on_mouse_move(HWND window, int x, int y, WPARAM wparam)
{
    if (dragging_position) {
        const dimensions size = window_extent(window);
        drag_offset = controls::drag_offset_at(metrics_for(size.width, size.height), x);
    } else if (dragging_volume) {
        const dimensions size = window_extent(window);
        player->set_volume(controls::pointer_volume(metrics_for(size.width, size.height), y));
    } else {
        // The window goes on tracking the pointer and its last activity.
        owner_window->message_proc(window, WM_MOUSEMOVE, wparam, MAKELPARAM(x, y));
    }
}

void player_controls::on_left_press(HWND window, int x, int y)
{
    const dimensions size = window_extent(window);
    const controls::metrics m = metrics_for(size.width, size.height);
    if (controls::in_track_area(m, x, y)) {
        // A click anywhere in the bar starts a drag from that point; it
        // seeks there even when no frame is drawn before the release.
        dragging_position = true;
        aim_position_drag(m, x);
        ::SetCapture(window);
    } else if (controls::in_volume_area(m, x, y)) {
        dragging_volume = true;
        // Captured before the volume is set: should setting it fail, the
        // release still comes here and ends the drag.
        ::SetCapture(window);
        player->set_volume(controls::clamp_volume(controls::pointer_volume(m, y)));
    }
}

void player_controls::aim_position_drag(const controls::metrics& m, int x)
{
    drag_offset = controls::clamp_drag(controls::drag_offset_at(m, x), m);
    drag_percent = controls::drag_percent(drag_offset, m);
}

void player_controls::on_left_release(HWND window, int x, int y)
{
    if (dragging_position) {
        // Where the release is, not where the last frame drawn put the drag:
        // a tap quicker than a frame seeks where it was made.
        const dimensions size = window_extent(window);
        aim_position_drag(metrics_for(size.width, size.height), x);
        dragging_position = false;
        ::ReleaseCapture();
        player->seek_percent(drag_percent);
        return;
    }
    if (dragging_volume) {
        dragging_volume = false;
        ::ReleaseCapture();
        return;
    }

    POINT origin;
    const dimensions size = window_extent(window, &origin);
    const controls::metrics m = metrics_for(size.width, size.height);
    switch (controls::title_hit(layout, m, x, y)) {
    case controls::system_menu_spot: {
        HMENU menu = ::GetSystemMenu(window, FALSE);
        const int command = static_cast<int>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, origin.x + x,
                                                              origin.y + y, 0, window, nullptr));
        if (command != 0) post(window, WM_SYSCOMMAND, static_cast<WPARAM>(command));
        return;
    }
    case controls::minimise_spot:
        post(window, WM_SYSCOMMAND, SC_MINIMIZE);
        return;
    case controls::maximise_spot:
        post(window, WM_SYSCOMMAND, player->full_screen() ? SC_RESTORE : SC_MAXIMIZE);
        return;
    case controls::close_spot:
        post(window, WM_SYSCOMMAND, SC_CLOSE);
        return;
    default:
        break;
    }

    // A button acts on release, wherever the press was.
    const int button = controls::button_hit(layout, m, x, y);
    if (button == controls::full_screen_button) {
        player->toggle_full_screen();
        return;
    }
    for (const command_binding& binding : button_commands) {
        if (binding.control == button) {
            post(window, WM_COMMAND, binding.command);
            return;
        }
    }
}
