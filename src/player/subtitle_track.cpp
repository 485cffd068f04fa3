#include "player/subtitle_track.h"

#include <algorithm>
#include <set>
#include <utility>

subtitles::track::track(std::vector<cue> given) : cues(std::move(given))
{
    // The cues as they arrive and go, in time order; all changes at one
    // time are made before its stretch is noted, so that a cue ending
    // there is gone and one starting there is in.
    struct change {
        std::int64_t time;
        bool starts;
        std::uint32_t cue;
    };
    std::vector<change> changes;
    changes.reserve(cues.size() * 2);
    for (std::uint32_t i = 0; i < cues.size(); ++i) {
        changes.push_back({cues[i].start, true, i});
        changes.push_back({cues[i].end, false, i});
    }
    std::sort(changes.begin(), changes.end(), [](const change& a, const change& b) { return a.time < b.time; });
    // Cue indexes follow the start order the reader gives, so the set's
    // first elements are the earliest started.
    std::set<std::uint32_t> holding;
    for (std::size_t i = 0; i < changes.size();) {
        const std::int64_t time = changes[i].time;
        for (; i < changes.size() && changes[i].time == time; ++i) {
            if (changes[i].starts) holding.insert(changes[i].cue);
            else holding.erase(changes[i].cue);
        }
        if (holding.size() > crowd) {
            crowd = holding.size();
            crowd_time = time;
        }
        const std::size_t begin = indexes.size();
        std::size_t taken = 0;
        for (auto at = holding.begin(); at != holding.end() && taken < most_shown; ++at, ++taken)
            indexes.push_back(*at);
        // A change beyond the shown ones starts no stretch of its own.
        if (!first.empty()) {
            const std::size_t previous = first.back();
            if (begin - previous == indexes.size() - begin &&
                std::equal(indexes.begin() + previous, indexes.begin() + begin, indexes.begin() + begin)) {
                indexes.resize(begin);
                continue;
            }
        }
        from.push_back(time);
        first.push_back(begin);
    }
    first.push_back(indexes.size());
}

subtitles::shown subtitles::track::at(std::int64_t time) const
{
    shown out;
    const auto after = std::upper_bound(from.begin(), from.end(), time);
    if (after == from.begin()) return out;
    const std::size_t stretch = static_cast<std::size_t>(after - from.begin()) - 1;
    out.key = stretch + 1;
    for (std::size_t i = first[stretch]; i < first[stretch + 1]; ++i) {
        const cue& c = cues[indexes[i]];
        out.texts[out.count++] = &c.text;
        out.top = out.top || c.top;
    }
    if (out.count == 0) out.key = 0;
    return out;
}
