/*
 * Keeps the loaded medium's track, visibility and delay, and tells the drawer when its texts
 * change. begin_medium moves the medium's number on, so install can refuse a track read for an
 * earlier one. texts_at compares each answer with the last and moves the generation on only when
 * they differ.
 */
#include "player/subtitle_state.h"

#include "player/player_notices.h"

#include <sstream>
#include <utility>

std::uint32_t subtitles::state::begin_medium()
{
    current.reset();
    ++track_number;
    current_path.clear();
    delay_by = 0;
    return ++medium_number;
}

bool subtitles::state::install(std::uint32_t medium, std::shared_ptr<const track> read, const std::wstring& path)
{
    if (medium != medium_number) return false;
    current = std::move(read);
    ++track_number;
    current_path = path;
    return true;
}

bool subtitles::state::toggle_visible() { return showing = !showing; }

std::int64_t subtitles::state::shift(int steps) { return delay_by += steps * delay_step; }

subtitles::shown subtitles::state::cues_at(std::int64_t position, bool video) const
{
    const track* now = showing && video ? current.get() : nullptr;
    // A later delay shows each cue later: the track is asked at an earlier time.
    return now != nullptr ? now->at(position - delay_by) : shown();
}

bool subtitles::state::differs(const shown& cues) const
{
    // Each track's keys start again at 1, so the track number tells two tracks apart. Empty sets
    // all count as track 0, so passing from a gap to hidden subtitles is no change.
    const std::uint32_t keyed = cues.count == 0 ? 0 : track_number;
    return keyed != drawn_track || cues.key != drawn_key;
}

subtitles::drawn subtitles::state::texts_at(std::int64_t position, bool video)
{
    drawn out;
    out.cues = cues_at(position, video);
    out.changed = differs(out.cues);
    if (out.changed) {
        ++generation;
        drawn_track = out.cues.count == 0 ? 0 : track_number;
        drawn_key = out.cues.key;
    }
    out.generation = generation;
    return out;
}

std::wstring subtitles::delay_notice(std::int64_t delay)
{
    // Tenths of a second, rounded half away from zero.
    const std::int64_t tenths = (delay >= 0 ? delay + delay_step / 2 : delay - delay_step / 2) / delay_step;
    // The sign is written apart, because -3 / 10 is 0 and would lose it: -3000000 gives -3 tenths,
    // shown as 0.3 after a minus.
    const std::int64_t size = tenths < 0 ? -tenths : tenths;
    std::wostringstream text;
    text << subtitle_delay_notice;
    if (tenths < 0) text << L"\u2212";
    else if (tenths > 0) text << L'+';
    text << size / 10 << L'.' << size % 10 << L" s";
    return text.str();
}
