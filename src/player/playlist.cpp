#include "player/tolvik.h"

#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"

#include "resource.h"

#include <iterator>

namespace {

const char* const do_play_signature = "unsigned __int64 __cdecl tolvik::do_play(void)";

} // namespace

void tolvik::add_file(const std::wstring& name)
{
    playlist.push_back(name);
    if (playlist.size() == 1) playlist_position = playlist.begin();
}

void tolvik::clear_playlist()
{
    playlist.clear();
    playlist_position = playlist.end();
    failed_endings = 0;
}

void tolvik::unload_all(unload_sends sends)
{
    const player_state before = state;
    // A medium opened just before may still wait in the queue: the state is
    // then unloaded but the playlist holds it. Both events are sent then, so
    // that they wait for the load and undo it before the playlist goes.
    const bool load_pending = before == player_state::unloaded && !playlist.empty();
    const bool always = sends == unload_sends::always;
    if (always || before != player_state::unloaded || load_pending) {
        if (always || before != player_state::stopped || load_pending) send_event(player_event::stop);
        send_event(player_event::unload);
        // A play queued before the state was read can have run ahead of the
        // unload, which was then refused. Everything queued before is done
        // now, and nothing else starts playback: once more suffices.
        if (state != player_state::unloaded) {
            send_event(player_event::stop);
            send_event(player_event::unload);
        }
    }
    clear_playlist();
}

void tolvik::move_in_list(entry_move move)
{
    if (move == entry_move::stay) return;
    const bool forward = move == entry_move::forward;
    const std::size_t count = playlist.size();
    const std::size_t current = static_cast<std::size_t>(std::distance(playlist.begin(), playlist_position));
    std::size_t chosen = (current + (forward ? 1 : count - 1)) % count;
    if (play_mode == ID_MODE_SHUFFLE) chosen = forward ? shuffle.next(count, current) : shuffle.previous(count, current);
    playlist_position = std::next(playlist.begin(), static_cast<std::ptrdiff_t>(chosen));
}

std::uint64_t tolvik::open_entry(entry_move move, bool play, std::optional<bool> ended_played)
{
    utility::scoped_lock hold(player_lock);
    for (;;) {
        if (ended_played) failed_endings = *ended_played ? 0 : failed_endings + 1;
        if (playlist.empty()) {
            if (ended_played) {
                do_stop();
                do_unload();
            }
            return 0;
        }
        // Normal ends after the last entry; an ending plays nothing more once
        // every entry it can come to has ended without playing.
        const bool end_of_list = move == entry_move::forward && play_mode == ID_MODE_NORMAL &&
                                 std::next(playlist_position) == playlist.end();
        const std::size_t reachable = move == entry_move::stay ? 1 : playlist.size();
        const bool go_on = play && !end_of_list && !(ended_played && failed_endings >= reachable);
        do_stop();
        do_unload();
        move_in_list(move);
        do_load();
        if (go_on && run_loaded_entry()) return 1;
        // After an ending, one that was to play and has no graph to run would
        // never end by itself: it ends here, as a medium that never played,
        // and the list goes on. A move the user asked for stays there.
        if (!ended_played || !go_on || media_control) return 0;
        ended_played = false;
    }
}

bool tolvik::run_loaded_entry()
{
    // A load that raised (no device, say) leaves no graph to run.
    if (!media_control) {
        utility::dout << "Warning: nothing to play: the medium was not loaded" << std::endl;
        return false;
    }
    try {
        do_play();
    } catch (const _com_error& error) {
        utility::trace_com_error(do_play_signature, error);
        return false;
    }
    return true;
}

std::uint64_t tolvik::do_previous()
{
    return open_entry(entry_move::back, state == player_state::playing);
}

std::uint64_t tolvik::do_next()
{
    return open_entry(entry_move::forward, state == player_state::playing);
}

std::uint64_t tolvik::do_ending()
{
    // An open or Close File waits to replace the list: moving on would only
    // load what it replaces (and a list of media that fail one after the
    // other would hold it back to the list's end).
    if (replacement_waiting) {
        do_stop();
        return 0;
    }
    // A medium that could not be rendered, or whose video never showed a
    // frame, ends as soon as it runs: repeating it would reload without end.
    // Audio alone shows no frame and still takes its time to play.
    const bool played = !load_failed && (!has_video || frame_presented);
    return open_entry(play_mode == ID_MODE_REPEAT_TRACK ? entry_move::stay : entry_move::forward, true, played);
}
