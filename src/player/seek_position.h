// Where a seek to a percentage of the medium lands, in 100-ns units. The
// product is formed in single precision, as the position bar reports it.
#pragma once

#include <cstdint>

inline std::int64_t seek_position(std::int64_t stop_position, float percent)
{
    return static_cast<std::int64_t>(static_cast<float>(stop_position) * percent / 100.0f);
}
