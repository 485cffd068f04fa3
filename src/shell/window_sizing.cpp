// The player core's sizing operations: they feed the sizing rules with the
// core's members and apply the results to the window.
#include "player/tolvik.h"

#include "controls/player_controls.h"
#include "render/player_scene.h"
#include "shell/shell_messages.h"
#include "shell/sizing_rules.h"
#include "utility/scoped_lock.h"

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
            if (::GetWindowPlacement(window, &placement)) {
                placement.rcNormalPosition = sizing::restored_rectangle(placement.rcNormalPosition, video_size);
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
    window_size = sizing::fit_window_to_video(video_size, window_size, zoom_mode, aspect_mode, letterbox_mode);
    const dimensions request = sizing::even_request(window_size);
    // Asynchronous: a refit started on the streaming or message thread must
    // never wait for the window's thread.
    ::SetWindowPos(main_window.get_handle(), nullptr, 0, 0, request.width, request.height,
                   SWP_ASYNCWINDOWPOS | SWP_NOSENDCHANGING | SWP_NOZORDER | SWP_NOMOVE);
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
