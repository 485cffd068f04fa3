// Where a seek to a percentage of the medium lands, in 100-ns units. The
// product is formed in single precision, as the position bar reports it.
#pragma once

#include <cstdint>

inline std::int64_t seek_position(std::int64_t stop_position, float percent)
{
    if (stop_position <= 0) return 0;
    const float stop = static_cast<float>(stop_position);
    const float position = stop * percent / 100.0f;
    // Also catches NaN. Near the largest stop the float rounds up past it,
    // and converting that back would overflow: anything at or past the stop
    // is the stop.
    if (!(position > 0.0f)) return 0;
    if (position >= stop) return stop_position;
    return static_cast<std::int64_t>(position);
}
