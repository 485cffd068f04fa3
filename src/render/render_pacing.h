// How long the render thread waits for the next video frame before it draws
// without one. Frames come about one period apart, as often a little late as
// early; a wait of exactly one period after a frame would then draw that
// frame a second time just before the next one came (a fifth of all frames
// at 25 a second, each a full present). So after a frame the wait is one and
// a half periods; without frames the thread ticks at the rate.
#pragma once

#include "utility/platform.h"

#include <cstdint>

// In 100-ns units; a rate that was not set counts as 25 a second.
inline std::int64_t render_wait(std::int32_t rate, bool after_frame)
{
    if (rate <= 0) rate = 25;
    const std::int64_t period = 10000000LL / rate;
    return after_frame ? period + period / 2 : period;
}

// Arms the render thread's timer for one wait from now.
inline void arm_render_timer(HANDLE timer, std::int32_t rate, bool after_frame)
{
    LARGE_INTEGER due;
    due.QuadPart = -render_wait(rate, after_frame);  // relative
    ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
}
