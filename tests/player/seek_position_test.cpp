// Where a seek to a percentage lands, for any stop position and percentage.
#include "player/seek_position.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(seek_percent, lands_between_the_start_and_the_stop_position)
{
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // The float product of a stop near the largest value rounds up past it.
    const struct {
        std::int64_t stop;
        float percent;
        std::int64_t expected;
    } cases[] = {{largest, 100, largest},        {largest - 1, 100, largest - 1}, {largest, 0, 0},
                 {600000000, 150, 600000000},    {600000000, -5, 0},             {0, 100, 0},
                 {-600000000, 50, 0},            {600000000, std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, seek_position(c.stop, c.percent)) << c.stop << " at " << c.percent;

    // Just short of the end of the largest stop is still a position inside it.
    const std::int64_t near_end = seek_position(largest, 99.999f);
    EXPECT_GT(near_end, largest / 2);
    EXPECT_LT(near_end, largest);
}

} // namespace
