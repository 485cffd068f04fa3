// Seeking from the keyboard. A press only notes what it asks for; the next
// frame asks the graph once for all the presses since the last one, on the
// main thread under player_lock like the position bar's seek, so that it
// works in every loaded state (the "rwnd"/"ffwd" events are refused while
// paused and stopped) and a held key cannot fill the event queue.
#include "player/tolvik.h"

#include "player/player_notices.h"
#include "utility/clock_text.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"
#include "utility/under_wine.h"

namespace {

void tell_cannot_seek(tolvik& player, bool fresh_press)
{
    // A held key repeats thirty times a second: one line a press; the
    // notice stays up while it is held.
    if (fresh_press) utility::wdout << cannot_seek_notice << std::endl;
    player.show_notice(cannot_seek_notice);
}

std::int64_t milliseconds(std::int64_t units) { return units / 10000; }

std::int64_t now_ms() { return static_cast<std::int64_t>(::GetTickCount64()); }

// Notes a press for the next frame; with nothing loaded, says it cannot seek.
void press(tolvik& player, seek_step step, bool repeated)
{
    if (player.state == player_state::unloaded) {
        tell_cannot_seek(player, !repeated);
        return;
    }
    player.seeks.press(step, now_ms(), repeated);
}

} // namespace

// Wine's GStreamer splitter is seeked once for each renderer and flushes
// every stream each time: seeked while running or paused, with audio and
// video, a stream can be left flushing, and the next Stop waits for it for
// good; and a paused graph seeked there shows the frame from before the
// seek. A stopped graph seeks cleanly, so under Wine the graph stops for the
// seek and goes back; a paused one with video runs until its first frame
// has come and is paused by a later frame (apply_seek).
HRESULT tolvik::seek_graph(LONGLONG target)
{
    const bool restart = utility::under_wine() && media_control && state != player_state::stopped;
    if (restart) {
        // Bounded as every Stop is: this runs on the window's thread.
        stop_graph();
        // A Stop given up leaves a new graph with nothing in it to seek.
        if (!media_seeking) return VFW_E_WRONG_STATE;
    }
    const HRESULT sought =
        media_seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    if (!restart) return sought;
    if (state == player_state::playing) {
        media_control->Run();
    } else if (has_video) {
        seeks.run_until_frame(frames_presented, now_ms());
        media_control->Run();
    } else {
        media_control->Pause();
    }
    return sought;
}

void tolvik::seek_by(std::int64_t offset, bool repeated) { press(*this, seek_step{false, offset}, repeated); }

void tolvik::seek_to_start(bool repeated) { press(*this, seek_step{true, 0}, repeated); }

void tolvik::apply_seek()
{
    if (seeks.take_pause_due(frames_presented, now_ms())) {
        utility::scoped_lock hold(player_lock);
        if (state == player_state::paused && media_control) media_control->Pause();
    }
    if (!seeks.pending()) return;
    utility::scoped_lock hold(player_lock);
    const bool fresh = seeks.pending_fresh_press();
    // The graph decides, not the state: a load that failed leaves no
    // seeking interface, and an unload may have finished since the press.
    DWORD capabilities = 0;
    LONGLONG duration = 0;
    LONGLONG position = 0;
    if (state == player_state::unloaded || !media_seeking || FAILED(media_seeking->GetCapabilities(&capabilities))
        || !(capabilities & AM_SEEKING_CanSeekAbsolute) || FAILED(media_seeking->GetDuration(&duration))
        || duration <= 0 || FAILED(media_seeking->GetCurrentPosition(&position))) {
        seeks.refuse();
        tell_cannot_seek(*this, fresh);
        return;
    }
    const LONGLONG target = seeks.take_target(position, duration);
    if (FAILED(seek_graph(target))) {
        seeks.refuse();
        tell_cannot_seek(*this, fresh);
        return;
    }
    // What the graph says now, for the trace's reader.
    LONGLONG reached = -1;
    media_seeking->GetCurrentPosition(&reached);
    utility::dout << "seek to " << std::dec << milliseconds(target) << " ms: at " << milliseconds(reached) << " ms"
                  << std::endl;
    show_notice(utility::elapsed_and_total(target, duration));
}
