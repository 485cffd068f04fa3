// The player's subtitles: the track of the medium loaded now, whether they
// show, and their delay. The keys change it, the load installs the track,
// and each frame asks what to draw; all of that under the player's lock,
// except the medium's number, which any thread may read.
#pragma once

#include "player/subtitle_track.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace subtitles {

// One delay step of the keys, in 100-ns units.
const std::int64_t delay_step = 1000000;

struct drawn {
    shown cues;
    // Moves on whenever the set of texts to draw differs from the one the
    // call before returned: the drawer rebuilds its texture only then.
    std::uint32_t generation = 0;
    // Whether this call moved it on: a frame drawn now differs from the last
    // one in its subtitles.
    bool changed = false;
};

class state {
public:
    // A new medium: the track of the one before goes, and so does its delay.
    // Returns the new medium's number.
    std::uint32_t begin_medium();
    std::uint32_t medium() const { return medium_number; }

    // The track read for a medium; false (and nothing changes) when that
    // medium is no longer the one loaded.
    bool install(std::uint32_t medium, std::shared_ptr<const track> read, const std::wstring& path);
    bool has_track() const { return current != nullptr; }
    const std::wstring& path() const { return current_path; }

    // V: returns whether they show now.
    bool toggle_visible();
    bool visible() const { return showing; }
    // Z and X: `steps` of delay_step later (earlier when negative); returns the delay.
    std::int64_t shift(int steps);
    std::int64_t delay() const { return delay_by; }

    // What to draw at the medium's position; nothing while hidden, nor
    // without a video to draw on (after an unload, say).
    drawn texts_at(std::int64_t position, bool video = true);

private:
    shown cues_at(std::int64_t position, bool video) const;
    bool differs(const shown& cues) const;

    std::atomic<std::uint32_t> medium_number{0};
    std::shared_ptr<const track> current;
    std::wstring current_path;
    bool showing = true;
    std::int64_t delay_by = 0;
    // Counts the tracks installed (from 1); with a stretch's key it names
    // what the call before returned (0: nothing).
    std::uint32_t track_number = 0;
    std::uint32_t drawn_track = 0;
    std::size_t drawn_key = 0;
    std::uint32_t generation = 0;
};

// "Subtitle delay −0.3 s", "Subtitle delay +1.2 s", "Subtitle delay 0.0 s".
std::wstring delay_notice(std::int64_t delay);

} // namespace subtitles
