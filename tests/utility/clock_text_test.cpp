#include "utility/clock_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::int64_t second = utility::units_per_second;

struct clock_case {
    std::int64_t elapsed;
    std::int64_t duration;
    const wchar_t* expected;
};

class elapsed_and_total : public testing::TestWithParam<clock_case> {};

TEST_P(elapsed_and_total, reads_as_a_clock)
{
    const clock_case& c = GetParam();
    EXPECT_EQ(std::wstring(c.expected), utility::elapsed_and_total(c.elapsed, c.duration));
}

INSTANTIATE_TEST_SUITE_P(
    boundaries, elapsed_and_total,
    testing::Values(clock_case{0, 10 * 60 * second, L"0:00 / 10:00"},
                    clock_case{83 * second, 10 * 60 * second, L"1:23 / 10:00"},
                    // Part of a second is not yet the next one.
                    clock_case{59 * second + second - 1, 60 * second, L"0:59 / 1:00"},
                    clock_case{60 * second, 61 * second, L"1:00 / 1:01"},
                    // The last minute before an hour, and the hour itself.
                    clock_case{3599 * second, 3599 * second, L"59:59 / 59:59"},
                    clock_case{3599 * second, 3600 * second, L"0:59:59 / 1:00:00"},
                    clock_case{5 * 60 * second + 10 * second, 6300 * second, L"0:05:10 / 1:45:00"},
                    clock_case{3723 * second, 6300 * second, L"1:02:03 / 1:45:00"},
                    // A position past a length under an hour (a seek's target
                    // rounded up) reads with hours as soon as it is one.
                    clock_case{3600 * second, 3599 * second, L"1:00:00 / 0:59:59"},
                    clock_case{100 * 3600 * second, 101 * 3600 * second, L"100:00:00 / 101:00:00"},
                    // Unknown duration: the elapsed time alone.
                    clock_case{83 * second, 0, L"1:23"},
                    clock_case{83 * second, -1, L"1:23"},
                    clock_case{3723 * second, 0, L"1:02:03"},
                    // A position before the start reads as the start.
                    clock_case{-5 * second, 10 * 60 * second, L"0:00 / 10:00"}));

} // namespace
