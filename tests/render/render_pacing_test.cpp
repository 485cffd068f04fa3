/*
 * Checks the render wait, in 100 ns units, for several rates, with and without a frame just drawn.
 */
#include "render/render_pacing.h"

#include <gtest/gtest.h>

namespace {

TEST(render_pacing, after_a_frame_the_wait_has_half_a_period_of_slack)
{
    // The period is truncated before half is added: at 60, 166666 + 83333 gives 249999, not
    // 250000.
    const struct {
        std::int32_t rate;
        bool after_frame;
        std::int64_t wait;
    } cases[] = {
        {25, false, 400000},  {25, true, 600000},  {60, false, 166666},
        {60, true, 249999},   {30, true, 499999},  {0, false, 400000},  // not set: 25
        {-3, true, 600000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wait, render_wait(c.rate, c.after_frame)) << c.rate << (c.after_frame ? " after a frame" : "");
}

} // namespace
