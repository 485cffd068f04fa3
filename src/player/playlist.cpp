#include "player/tolvik.h"

#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"

#include "resource.h"

#include <iterator>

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

namespace {

const char* const do_play_signature = "unsigned __int64 __cdecl tolvik::do_play(void)";

template <class List, class Iterator>
void advance_wrapping(List& list, Iterator& position)
{
    ++position;
    if (position == list.end()) position = list.begin();
}

template <class List, class Iterator>
void back_wrapping(List& list, Iterator& position)
{
    if (position == list.begin()) position = list.end();
    --position;
}

template <class List, class Iterator>
bool at_last_entry(List& list, Iterator position)
{
    return position != list.end() && std::next(position) == list.end();
}

} // namespace

void tolvik::shuffle_move(bool forward)
{
    const std::size_t count = playlist.size();
    const std::size_t current = static_cast<std::size_t>(std::distance(playlist.begin(), playlist_position));
    const std::size_t chosen = forward ? shuffle.next(count, current) : shuffle.previous(count, current);
    playlist_position = std::next(playlist.begin(), static_cast<std::ptrdiff_t>(chosen));
}

std::uint64_t tolvik::open_entry(entry_move move, bool play)
{
    utility::scoped_lock hold(player_lock);
    do_stop();
    do_unload();
    if (move != entry_move::stay && play_mode == ID_MODE_SHUFFLE) shuffle_move(move == entry_move::forward);
    else if (move == entry_move::forward) advance_wrapping(playlist, playlist_position);
    else if (move == entry_move::back) back_wrapping(playlist, playlist_position);
    do_load();
    if (!play) return 0;
    // A load that raised (no device, say) leaves no graph to run.
    if (!media_control) {
        utility::dout << "Warning: nothing to play: the medium was not loaded" << std::endl;
        return 0;
    }
    try {
        do_play();
    } catch (const _com_error& error) {
        utility::trace_com_error(do_play_signature, error);
        return 0;
    }
    return 1;
}

std::uint64_t tolvik::do_previous()
{
    utility::scoped_lock hold(player_lock);
    if (playlist.empty()) return 0;
    return open_entry(entry_move::back, state == player_state::playing);
}

std::uint64_t tolvik::do_next()
{
    utility::scoped_lock hold(player_lock);
    if (playlist.empty()) return 0;
    const bool end_of_list = play_mode == ID_MODE_NORMAL && at_last_entry(playlist, playlist_position);
    return open_entry(entry_move::forward, state == player_state::playing && !end_of_list);
}

std::uint64_t tolvik::do_ending()
{
    // A medium that could not be rendered, or whose video never showed a
    // frame, ends as soon as it runs: repeating it would reload without end.
    // Audio alone shows no frame and still takes its time to play.
    bool played = !load_failed && (!has_video || frame_presented);
    for (;;) {
        failed_endings = played ? 0 : failed_endings + 1;
        if (playlist.empty()) {
            do_stop();
            do_unload();
            return 0;
        }
        const bool every_entry_failed = failed_endings >= playlist.size();
        entry_move move = entry_move::forward;
        bool go_on = false;
        if (play_mode == ID_MODE_REPEAT_TRACK) {
            move = entry_move::stay;
            go_on = played;
        } else if (play_mode == ID_MODE_SHUFFLE) {
            go_on = !every_entry_failed;
        } else {
            const bool end_of_list = play_mode == ID_MODE_NORMAL && at_last_entry(playlist, playlist_position);
            go_on = !end_of_list && !every_entry_failed;
        }
        if (open_entry(move, go_on) == 1) return 1;
        // One that was to play and has no graph to run would never end by
        // itself: it ends here, as a medium that never played, and the list
        // goes on.
        if (!go_on || media_control) return 0;
        played = false;
    }
}
