// The player core's sizing operations: they feed the sizing rules with the
// core's members and apply the results to the window.
#include "player/tolvik.h"

#include "controls/player_controls.h"
#include "render/player_scene.h"
#include "shell/shell_messages.h"
#include "shell/sizing_rules.h"
#include "shell/window_monitor.h"
#include "utility/scoped_lock.h"

namespace {

// The work area in the workspace coordinates of a window placement: they
// leave out the part of the monitor that the task bar and other desktop
// bars take at its top and left.
RECT workspace_work_area(const MONITORINFO& monitor)
{
    const dimensions work = size_of(monitor.rcWork);
    return RECT{monitor.rcMonitor.left, monitor.rcMonitor.top, monitor.rcMonitor.left + work.width,
                monitor.rcMonitor.top + work.height};
}

} // namespace

double tolvik::display_aspect() { return sizing::display_aspect(aspect_mode, video_size); }

void tolvik::set_zoom_mode(int mode)
{
    utility::scoped_lock hold(size_lock);
    zoom_mode = mode;
    refit_window();
}

void tolvik::set_aspect_mode(int mode)
{
    utility::scoped_lock hold(size_lock);
    aspect_mode = mode;
    refit_window();
}

void tolvik::set_letterbox_mode(int mode)
{
    utility::scoped_lock hold(size_lock);
    letterbox_mode = mode;
    refit_window();
}

void tolvik::set_video_size(int width, int height)
{
    utility::scoped_lock hold(size_lock);
    const dimensions size{width, height};
    if (size == video_size) return;
    video_size = size;
    refit_window();
}

void tolvik::refit_window()
{
    utility::scoped_lock hold(size_lock);
    if (full_screen) {
        // Leaving full screen later shows the video at its native size.
        HWND window = main_window.get_handle();
        if (::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) {
            // Writing another thread's window placement waits for that
            // thread, which may itself wait for a lock held here (a load, a
            // frame of a new size): the window's thread writes it instead.
            ::PostMessageW(window, msg_refit_window, 0, 0);
        } else {
            WINDOWPLACEMENT placement = {};
            placement.length = sizeof(placement);
            MONITORINFO monitor;
            if (::GetWindowPlacement(window, &placement) && monitor_of(window, monitor)) {
                placement.rcNormalPosition = sizing::restored_rectangle(placement.rcNormalPosition, video_size,
                                                                        workspace_work_area(monitor));
                ::SetWindowPlacement(window, &placement);
            }
        }
    } else {
        fit_window_to_video();
    }
    update_picture_size();
    if (scene) scene->controls->compact_caption();
}

void tolvik::fit_window_to_video()
{
    utility::scoped_lock hold(size_lock);
    HWND window = main_window.get_handle();
    RECT bounds;
    MONITORINFO monitor;
    const bool placed = ::GetWindowRect(window, &bounds) && monitor_of(window, monitor);
    // The whole picture stays on the monitor, whatever the zoom; before
    // there is a window there is no monitor to keep it on.
    if (placed)
        window_size = sizing::fit_window(video_size, window_size, zoom_mode, aspect_mode, letterbox_mode,
                                         size_of(monitor.rcWork));
    else
        window_size = sizing::fit_window_to_video(video_size, window_size, zoom_mode, aspect_mode, letterbox_mode);
    const dimensions request = sizing::even_request(window_size);
    POINT top_left{0, 0};
    UINT flags = SWP_ASYNCWINDOWPOS | SWP_NOSENDCHANGING | SWP_NOZORDER | SWP_NOMOVE;
    // A minimised window's rectangle is the system's parking place, not a
    // place on the monitor: it is sized, never moved.
    if (placed && !::IsIconic(window)) {
        top_left = sizing::keep_inside(POINT{bounds.left, bounds.top}, request, monitor.rcWork);
        if (top_left.x != bounds.left || top_left.y != bounds.top) flags &= ~SWP_NOMOVE;
    }
    // Asynchronous: a refit started on the streaming or message thread must
    // never wait for the window's thread.
    ::SetWindowPos(window, nullptr, top_left.x, top_left.y, request.width, request.height, flags);
}

void tolvik::update_picture_size()
{
    utility::scoped_lock hold(size_lock);
    picture_size = sizing::update_picture_size(video_size, window_size, full_screen, aspect_mode, letterbox_mode);
}

void tolvik::fit_picture_to_window()
{
    utility::scoped_lock hold(size_lock);
    picture_size = sizing::fit_picture_to_window(video_size, window_size, aspect_mode, letterbox_mode);
}
