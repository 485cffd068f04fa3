// The render thread paces the frames; it never draws. Each wake, on a new
// video frame or when the timer runs out, asks the main thread to check the
// device and draw one frame, which it does only when that frame would differ
// from the last one presented (render/redraw_rule.h).
#include "player/tolvik.h"

#include "render/device_retry.h"
#include "render/private_messages.h"
#include "render/render_pacing.h"
#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"
#include "utility/thread_start.h"

#include <exception>

namespace {

const char* const render_thread_signature = "unsigned long __cdecl tolvik::render_thread_proc(void *)";

} // namespace

DWORD tolvik::render_thread_proc(void*)
{
    try {
        HWND window = main_window.get_handle();
        // Sent, not posted: the first tick comes after the device exists (or failed).
        ::SendMessageW(window, msg_create_direct3d, 0, 0);
        ::SendMessageW(window, msg_create_device, 0, 0);

        // A device that could not be made (a failed replacement leaves
        // none) is asked for again once a second.
        device_retry replacement(1000);
        // One replacement waits at a time: while the main thread is busy (it
        // may wait for the player's lock during a load) every tick would
        // otherwise add another, and each would replace the device again.
        auto ask_for_replacement = [&] {
            if (!reset_waiting.exchange(true) && !::PostMessageW(window, msg_reset_device, 0, 0))
                reset_waiting = false;
        };
        const HANDLE wakers[] = {render_event, render_timer, render_stop};
        for (;;) {
            const DWORD woken = ::WaitForMultipleObjects(3, wakers, FALSE, INFINITE);
            if (woken != WAIT_OBJECT_0 && woken != WAIT_OBJECT_0 + 1) break;
            // Re-armed on every wake, so the timer fires only when no video
            // frame has come for a while.
            arm_render_timer(render_timer, render_rate, woken == WAIT_OBJECT_0);
            try {
                if (replacement.due(has_device(), ::GetTickCount64())) ask_for_replacement();
                if (monitor_changed()) ask_for_replacement();
                // Posted messages are taken before input: while drawing is
                // slower than the frames come (or the main thread waits for
                // the player's lock during a load) a request per wake would
                // pile up and starve the keyboard and mouse. The one that
                // waits draws the newest frame anyway.
                if (!render_waiting.exchange(true)) {
                    ::PostMessageW(window, msg_check_device, 0, 0);
                    if (!::PostMessageW(window, msg_render, 0, 0)) render_waiting = false;
                }
            } catch (const _com_error& e) {
                utility::trace_com_error(render_thread_signature, e);
            }
        }

        ::PostMessageW(window, msg_destroy_device, 0, 0);
        ::PostMessageW(window, msg_release_direct3d, 0, 0);
    } catch (const _com_error& e) {
        utility::trace_com_error(render_thread_signature, e);
    } catch (const std::exception& e) {
        utility::dout << e.what() << std::endl;
    }
    return 0;
}

void tolvik::start_render_thread(std::int32_t rate)
{
    render_timer = ::CreateWaitableTimerW(nullptr, TRUE, nullptr);
    {
        utility::scoped_lock hold(size_lock);
        render_rate = rate;
    }
    render_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    render_stop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    render_thread = utility::start_thread(this, &tolvik::render_thread_proc, nullptr, "Render Thread");
    arm_render_timer(render_timer, render_rate, false);
}

void tolvik::stop_render_thread()
{
    // The owner sets render_stop and waits; the thread may still be sending
    // its start-up messages to this very thread, which are served meanwhile.
    render_thread.join();
    render_stop = nullptr;
    render_timer = nullptr;
}
