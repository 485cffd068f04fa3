// The cues of one subtitles file, ready for the question each frame asks:
// which texts show at this position. The answer is found in logarithmic
// time, whatever the number of cues.
#pragma once

#include "player/subtitle_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace subtitles {

// Cues shown at one moment at most; the earliest started are the ones shown.
const std::size_t most_shown = 4;

struct shown {
    // The cues' texts, earliest start first (ties in the file's order): the
    // drawer stacks them in this order from the top down. Valid while the
    // track lives.
    const std::wstring* texts[most_shown];
    std::size_t count = 0;
    // Whether any of them asks for the top of the picture.
    bool top = false;
    // The stretch of time this set belongs to, 0 for none: the stretches
    // that follow each other differ in their sets, so a new key is a new set.
    std::size_t key = 0;
};

class track {
public:
    explicit track(std::vector<cue> cues);

    // The cues whose interval holds the time: start inclusive, end exclusive.
    shown at(std::int64_t time) const;

    std::size_t size() const { return cues.size(); }
    // The most cues that hold one moment, and the first moment they do.
    std::size_t most_at_once() const { return crowd; }
    std::int64_t most_at_once_time() const { return crowd_time; }

private:
    std::vector<cue> cues;
    // Stretches of time between the cues' starts and ends: each begins at
    // `from` and shows the cue indexes first[i] .. first[i + 1].
    std::vector<std::int64_t> from;
    std::vector<std::size_t> first;
    std::vector<std::uint32_t> indexes;
    std::size_t crowd = 0;
    std::int64_t crowd_time = 0;
};

} // namespace subtitles
