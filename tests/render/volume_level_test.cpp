/*
 * Checks that linear_volume turns decibels into an amplitude of 10^(dB/20), with -100 and below
 * cut to silence.
 */
#include "render/volume_level.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(volume_level, decibels_become_a_linear_level_silent_at_minus_100)
{
    struct level_case {
        double decibels;
        float level;
    };
    const level_case cases[] = {
        {0.0, 1.0f},
        {-6.0, 0.501187f},
        {-20.0, 0.1f},
        {-99.0, 1.122e-5f},
        {-100.0, 0.0f},  // the graph's -10000 (hundredths of a decibel)
        {-120.0, 0.0f},
        {-std::numeric_limits<double>::infinity(), 0.0f},  // nothing loaded
    };
    for (const level_case& c : cases) {
        SCOPED_TRACE(c.decibels);
        // The tolerance is a thousandth of the expected level, so silence must be exactly 0.
        EXPECT_NEAR(c.level, linear_volume(c.decibels), c.level * 1e-3f);
    }
}

} // namespace
