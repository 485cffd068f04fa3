// Dragging the window, snapping it to the work area, and passing the
// pointer to the scene.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "render/player_scene.h"
#include "shell/cursor_visibility.h"
#include "shell/window_geometry.h"
#include "shell/window_monitor.h"
#include "utility/scoped_lock.h"

#include <windowsx.h>

namespace {

// The last WM_MOUSEMOVE position seen, process-wide.
POINT last_move = {0, 0};

POINT message_position()
{
    const DWORD position = ::GetMessagePos();
    return POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
}

} // namespace

void player_window::note_mouse_activity()
{
    last_activity = performance_counter();
    // Whatever the window is now: it may have left full screen while hidden.
    show_cursor();
}

void player_window::onMouseMove(HWND hwnd, int x, int y)
{
    // A move to the same place is no activity. While dragging the window
    // follows the pointer, so the pointer keeps its place in the window and
    // a steady drag repeats the same coordinates: there every move counts.
    if (!dragging && x == last_move.x && y == last_move.y) return;
    last_move = POINT{x, y};
    note_mouse_activity();

    if (dragging) {
        RECT bounds;
        ::GetWindowRect(hwnd, &bounds);
        ::SendMessageW(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&bounds));
        ::SetWindowPos(hwnd, nullptr, bounds.left, bounds.top, 0, 0,
                       SWP_ASYNCWINDOWPOS | SWP_NOSENDCHANGING | SWP_NOZORDER | SWP_NOSIZE);
    }

    if (!tracking_mouse_leave) {
        tracking_mouse_leave = true;
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd;
        track.dwHoverTime = 0;
        ::TrackMouseEvent(&track);
    }

    // Never wait for the sizing code here: a busy section drops this update.
    utility::scoped_try_lock attempt(player->size_lock);
    if (attempt.locked && player->scene) player->scene->set_mouse_position(x, y);
}

void player_window::onMouseLeave()
{
    {
        utility::scoped_try_lock attempt(player->size_lock);
        if (attempt.locked && player->scene) player->scene->set_mouse_position(-1, -1);
    }
    tracking_mouse_leave = false;
}

void player_window::onLButtonDown(HWND hwnd)
{
    if (player->full_screen) return;
    if (::DragDetect(hwnd, message_position()) != TRUE) return;
    dragging = true;
    POINT cursor;
    ::GetCursorPos(&cursor);
    RECT bounds;
    ::GetWindowRect(hwnd, &bounds);
    grab_offset = POINT{cursor.x - bounds.left, cursor.y - bounds.top};
    ::SetCapture(hwnd);
    ::PostMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

void player_window::onLButtonUp(HWND hwnd)
{
    if (!dragging) return;
    dragging = false;
    ::ReleaseCapture();
    ::PostMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// The capture can be taken away in the middle of a drag (another window
// comes to the front); the drag ends then, or the window would go on
// following the pointer with the button released.
void player_window::onCaptureChanged(HWND hwnd, HWND new_capture)
{
    if (!dragging || new_capture == hwnd) return;
    dragging = false;
    ::PostMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

void player_window::onLButtonDblClk(HWND hwnd)
{
    ::SendMessageW(hwnd, WM_SYSCOMMAND, player->full_screen ? SC_RESTORE : SC_MAXIMIZE, 0);
}

LRESULT player_window::onMoving(RECT* rectangle)
{
    MONITORINFO monitor;
    monitor_info(::MonitorFromRect(rectangle, MONITOR_DEFAULTTONEAREST), monitor);
    const POINT cursor = message_position();
    *rectangle = place_and_snap(*rectangle, POINT{cursor.x - grab_offset.x, cursor.y - grab_offset.y}, monitor.rcWork);
    return TRUE;
}
