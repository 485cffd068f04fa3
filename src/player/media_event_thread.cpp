/*
 * Drains the filter graph's notification queue on a thread of its own, writes a trace line for
 * each notification taken, and turns the completion of the medium into a player event. The thread
 * procedure sleeps on two handles, takes at most one notification per wake-up, hands its code and
 * first parameter to trace_media_event, and posts player_event::ending when that returns true. The
 * loop ends when the wait reports anything but the graph's handle, or when an exception leaves it.
 */
#include "player/media_events.h"
#include "player/tolvik.h"

#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"

#include <stdexcept>

namespace {

// Names of the graph notifications traced by name alone.
const char* media_event_name(long code)
{
    switch (code) {
    case 0x01: return "EC_COMPLETE";
    case 0x02: return "EC_USERABORT";
    case 0x03: return "EC_ERRORABORT";
    case 0x04: return "EC_TIME";
    case 0x05: return "EC_REPAINT";
    case 0x06: return "EC_STREAM_ERROR_STOPPED";
    case 0x07: return "EC_STREAM_ERROR_STILLPLAYING";
    case 0x08: return "EC_ERROR_STILLPLAYING";
    case 0x09: return "EC_PALETTE_CHANGED";
    case 0x0A: return "EC_VIDEO_SIZE_CHANGED";
    case 0x0B: return "EC_QUALITY_CHANGE";
    case 0x0C: return "EC_SHUTTING_DOWN";
    case 0x0D: return "EC_CLOCK_CHANGED";
    case 0x0E: return "EC_PAUSED";
    case 0x10: return "EC_OPENING_FILE";
    case 0x11: return "EC_BUFFERING_DATA";
    case 0x12: return "EC_FULLSCREEN_LOST";
    case 0x13: return "EC_ACTIVATE";
    case 0x14: return "EC_NEED_RESTART";
    case 0x15: return "EC_WINDOW_DESTROYED";
    case 0x16: return "EC_DISPLAY_CHANGED";
    case 0x17: return "EC_STARVATION";
    case 0x18: return "EC_OLE_EVENT";
    case 0x19: return "EC_NOTIFY_WINDOW";
    case 0x1A: return "EC_STREAM_CONTROL_STOPPED";
    case 0x1B: return "EC_STREAM_CONTROL_STARTED";
    case 0x1C: return "EC_END_OF_SEGMENT";
    case 0x1D: return "EC_SEGMENT_STARTED";
    case 0x1E: return "EC_LENGTH_CHANGED";
    case 0x1F: return "EC_DEVICE_LOST";
    case 0x24: return "EC_STEP_COMPLETE";
    case 0x30: return "EC_TIMECODE_AVAILABLE";
    case 0x31: return "EC_EXTDEVICE_MODE_CHANGE";
    case 0x32: return "EC_STATE_CHANGE";
    case 0x50: return "EC_GRAPH_CHANGED";
    case 0x51: return "EC_CLOCK_UNSET";
    case 0x53: return "EC_VMR_RENDERDEVICE_SET";
    case 0x54: return "EC_VMR_SURFACE_FLIPPED";
    case 0x55: return "EC_VMR_RECONNECTION_FAILED";
    case 0x56: return "EC_PREPROCESS_COMPLETE";
    case 0x57: return "EC_CODECAPI_EVENT";
    case 0x101: return "EC_DVD_DOMAIN_CHANGE";
    case 0x102: return "EC_DVD_TITLE_CHANGE";
    case 0x103: return "EC_DVD_CHAPTER_START";
    case 0x104: return "EC_DVD_AUDIO_STREAM_CHANGE";
    case 0x105: return "EC_DVD_SUBPICTURE_STREAM_CHANGE";
    case 0x106: return "EC_DVD_ANGLE_CHANGE";
    case 0x107: return "EC_DVD_BUTTON_CHANGE";
    case 0x108: return "EC_DVD_VALID_UOPS_CHANGE";
    case 0x109: return "EC_DVD_STILL_ON";
    case 0x10A: return "EC_DVD_STILL_OFF";
    case 0x10B: return "EC_DVD_CURRENT_TIME";
    case 0x10C: return "EC_DVD_ERROR";
    case 0x10D: return "EC_DVD_WARNING";
    case 0x10E: return "EC_DVD_CHAPTER_AUTOSTOP";
    case 0x10F: return "EC_DVD_NO_FP_PGC";
    case 0x110: return "EC_DVD_PLAYBACK_RATE_CHANGE";
    case 0x111: return "EC_DVD_PARENTAL_LEVEL_CHANGE";
    case 0x112: return "EC_DVD_PLAYBACK_STOPPED";
    case 0x113: return "EC_DVD_ANGLES_AVAILABLE";
    case 0x114: return "EC_DVD_PLAYPERIOD_AUTOSTOP";
    case 0x115: return "EC_DVD_BUTTON_AUTO_ACTIVATED";
    case 0x116: return "EC_DVD_CMD_START";
    case 0x117: return "EC_DVD_CMD_END";
    case 0x118: return "EC_DVD_DISC_EJECTED";
    case 0x119: return "EC_DVD_DISC_INSERTED";
    case 0x11A: return "EC_DVD_CURRENT_HMSF_TIME";
    case 0x11B: return "EC_DVD_KARAOKE_MODE";
    case 0x251: return "EC_WMT_INDEX_EVENT";
    case 0x252: return "EC_WMT_EVENT";
    case 0x300: return "EC_BUILT";
    case 0x301: return "EC_UNBUILT";
    }
    // Codes between the listed ranges, such as 0x0F or 0x52, end here; the null sends
    // trace_media_event to its "unknown event" line.
    return nullptr;
}

} // namespace

// Writes the trace line for one graph notification; true when it is the
// completion of the medium.
bool trace_media_event(std::ostream& out, long code, LONG_PTR first)
{
    // Taken before the name lookup because the first parameter carries the new size: width in the
    // low 16 bits, height in the next 16. For example, 0x02D00500 prints 1280 x 720. The std::dec
    // is needed because a base set earlier stays with the stream.
    if (code == EC_VIDEO_SIZE_CHANGED) {
        out << "EC_VIDEO_SIZE_CHANGED: " << std::dec << (static_cast<unsigned long>(first) & 0xFFFF) << " x "
            << ((static_cast<unsigned long>(first) >> 16) & 0xFFFF) << std::endl;
        return false;
    }
    if (const char* name = media_event_name(code)) {
        out << name << std::endl;
        // Aborts and stream errors are named in the trace but return false, so on their own they
        // do not move the player to the next entry.
        return code == EC_COMPLETE;
    }
    // Printed in whatever base the stream has at this moment.
    out << "unknown event: " << static_cast<std::int32_t>(code) << std::endl;
    return false;
}

// Uses the handles and media_event without taking player_lock. The destructor therefore joins this
// thread before it clears any of them; that order must be kept.
DWORD tolvik::media_event_thread_proc(void*)
{
    // The handlers stand outside the loop: an error thrown while taking or tracing a notification
    // is written out and ends the thread, rather than moving on to the next notification.
    try {
        HANDLE waits[2] = {media_event_handle, media_event_stop};
        // The graph's handle is first, so queued notifications win over the stop request.
        while (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            long code = 0;
            LONG_PTR first = 0, second = 0;
            // Not waited for here: the wait above saw the handle signalled,
            // but the queue may be empty by now (Wine, right after the
            // graph's clock changes or while it is stopped and emptied), and
            // a wait inside GetEvent would never see the stop request.
            const HRESULT taken = media_event->GetEvent(&code, &first, &second, 0);
            // With a timeout of 0, E_ABORT means that the queue was empty. Nothing was handed
            // over, so the pass ends before the guard below exists and the thread returns to the
            // wait, where it can see the stop request.
            if (taken == E_ABORT) continue;
            utility::com_check(taken);
            // Some notifications carry strings or interfaces in their parameters, and
            // FreeEventParams needs the same code and values that GetEvent gave. The guard
            // captures them by value and frees them at the end of the pass, even when tracing
            // throws.
            utility::scope_guard free_parameters(
                [this, code, first, second] { media_event->FreeEventParams(code, first, second); });
            // The ending is queued, not handled here: do_ending stops and unloads the graph, while
            // this thread still has to free the notification's parameters through media_event.
            if (trace_media_event(utility::dout, code, first)) post_event(player_event::ending);
        }
    } catch (const _com_error& error) {
        utility::trace_com_error("unsigned long __cdecl tolvik::media_event_thread_proc(void *)", error);
    } catch (const std::exception& error) {
        utility::dout << error.what() << std::endl;
    }
    return 0;
}
