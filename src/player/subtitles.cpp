// The player's subtitles: found on each load, attached by opening a
// subtitles file, and shown, hidden and moved by the keys.
#include "player/tolvik.h"

#include "player/player_notices.h"
#include "shell/command_line.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"

#include <algorithm>

void tolvik::find_subtitles()
{
    // Whatever the medium before had, this one starts without.
    const std::uint32_t medium = subtitle_choice.begin_medium();
    if (load_failed || !has_video || playlist_position == playlist.end()) return;
    const std::wstring& path = *playlist_position;
    if (command_line::is_url(path)) return;
    subtitle_loading.find_beside(medium, subtitle_files.full_path(path));
}

void tolvik::install_subtitles(std::uint32_t medium, const subtitles::outcome& found)
{
    if (!found.cues) return;  // the loader traced why
    // Only the swap under the lock a frame takes; the trace line after it.
    const wchar_t* outcome = L" shown with the medium";
    {
        utility::scoped_lock hold(player_lock);
        // Not the state: a load's state is set only after the load has let
        // go of the lock, and the cues may be read by then.
        if (!has_video) outcome = L" not shown: the medium loaded has no video";
        else if (!subtitle_choice.install(medium, found.cues, found.path))
            outcome = L" not shown: another medium was loaded meanwhile";
    }
    utility::wdout << L"Subtitles " << found.path << outcome << std::endl;
}

bool tolvik::offer_subtitles(const std::vector<std::wstring>& items)
{
    if (items.empty() || !std::all_of(items.begin(), items.end(), subtitles::is_subtitles_name)) return false;
    // They go with the medium a load in progress brings.
    if (load_ahead()) {
        after_load([this, items] { offer_subtitles(items); });
        return true;
    }
    if (state == player_state::unloaded) {
        utility::wdout << L"Subtitles " << items.front() << L" not opened: they need a video loaded first"
                       << std::endl;
        return true;
    }
    if (items.size() > 1)
        utility::wdout << L"Of " << items.size() << L" subtitles files the first is attached" << std::endl;
    // The medium's number now: should another load come before the file is
    // read, the file is not shown with it.
    subtitle_loading.attach(subtitle_choice.medium(), subtitle_files.full_path(items.front()));
    return true;
}

void tolvik::toggle_subtitles()
{
    bool visible;
    {
        // During a load, for the medium it loads.
        utility::scoped_try_lock hold(player_lock);
        if (!hold.locked) {
            after_load([this] { toggle_subtitles(); });
            return;
        }
        visible = subtitle_choice.toggle_visible();
    }
    const wchar_t* const notice = visible ? subtitles_on_notice : subtitles_off_notice;
    utility::wdout << notice << std::endl;
    show_notice(notice);
}

void tolvik::shift_subtitles(int steps)
{
    std::int64_t delay;
    {
        // During a load, for the medium it loads (which starts without a delay).
        utility::scoped_try_lock hold(player_lock);
        if (!hold.locked) {
            after_load([this, steps] { shift_subtitles(steps); });
            return;
        }
        delay = subtitle_choice.shift(steps);
    }
    const std::wstring notice = subtitles::delay_notice(delay);
    utility::wdout << notice << std::endl;
    show_notice(notice);
}

// An unload lets go of the video but not of the track, which stays until
// the next load begins: it is not drawn meanwhile.
subtitles::drawn tolvik::subtitle_texts_at(REFERENCE_TIME position)
{
    return subtitle_choice.texts_at(position, has_video);
}
