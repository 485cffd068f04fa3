#include "player/tolvik.h"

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

// An ending unloads and loads within one event, and Wine's graph then keeps
// the clock it chose for the medium before: a clip with sound after a clip
// without ran unpaced, to an early end. The graph chooses again among the
// new filters before it runs. (Not after every load: with the call there,
// unloading after a device replacement hung in Wine's Direct3D.)
void choose_clock_again(IFilterGraph2* graph)
{
    if (graph != nullptr) graph->SetDefaultSyncSource();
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

std::uint64_t tolvik::do_previous()
{
    utility::scoped_lock hold(player_lock);
    if (playlist.empty()) return 0;
    const player_state s = state;
    do_stop();
    do_unload();
    if (play_mode == ID_MODE_SHUFFLE) shuffle_move(false);
    else back_wrapping(playlist, playlist_position);
    do_load();
    if (s != player_state::playing) return 0;
    do_play();
    return 1;
}

std::uint64_t tolvik::do_next()
{
    utility::scoped_lock hold(player_lock);
    if (playlist.empty()) return 0;
    const player_state s = state;
    do_stop();
    do_unload();
    bool end_of_list = false;
    if (play_mode == ID_MODE_SHUFFLE) {
        shuffle_move(true);
    } else {
        end_of_list = play_mode == ID_MODE_NORMAL && at_last_entry(playlist, playlist_position);
        advance_wrapping(playlist, playlist_position);
    }
    do_load();
    if (s != player_state::playing || end_of_list) return 0;
    do_play();
    return 1;
}

std::uint64_t tolvik::do_ending()
{
    // A medium that could not be rendered, or whose video never showed a
    // frame, ends as soon as it runs: repeating it would reload without end.
    // Audio alone shows no frame and still takes its time to play.
    const bool played = !load_failed && (!has_video || frame_presented);
    failed_endings = played ? 0 : failed_endings + 1;
    do_stop();
    do_unload();
    if (playlist.empty()) return 0;
    const bool every_entry_failed = failed_endings >= playlist.size();
    bool go_on = false;
    if (play_mode == ID_MODE_REPEAT_TRACK) {
        do_load();
        go_on = played;
    } else if (play_mode == ID_MODE_SHUFFLE) {
        shuffle_move(true);
        do_load();
        go_on = !every_entry_failed;
    } else {
        const bool end_of_list = play_mode == ID_MODE_NORMAL && at_last_entry(playlist, playlist_position);
        advance_wrapping(playlist, playlist_position);
        do_load();
        go_on = !end_of_list && !every_entry_failed;
    }
    if (!go_on) return 0;
    choose_clock_again(graph);
    do_play();
    return 1;
}
