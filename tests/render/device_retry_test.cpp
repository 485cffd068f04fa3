/*
 * Runs device_retry through tables of wake-ups and compares its answer at each one with the
 * expected value. The wakes of a row build on one another, since the object counts from what it
 * was told before, so their order matters.
 */
#include "render/device_retry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct wake {
    bool has_device;
    std::uint64_t now_ms;
    bool due;
};

// Wakes 40 ms apart, as the render timer gives them at 25 frames a second.
TEST(device_retry, a_missing_device_is_asked_for_once_an_interval)
{
    const struct {
        const char* name;
        std::vector<wake> wakes;
    } cases[] = {
        {"a device all along", {{true, 0, false}, {true, 5000, false}}},
        {"missing: first attempt one interval after it was seen missing",
         {{false, 100, false}, {false, 140, false}, {false, 1060, false}, {false, 1100, true}, {false, 1140, false},
          {false, 2060, false}, {false, 2100, true}}},
        {"a late wake asks once, then counts from there",
         {{false, 0, false}, {false, 3500, true}, {false, 3540, false}, {false, 4500, true}}},
        {"back, then missing again: the interval starts again",
         {{false, 0, false}, {false, 1000, true}, {true, 1040, false}, {false, 1080, false}, {false, 1500, false},
          {false, 2080, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row keeps one row's interval out of the next. After the late wake
        // at 3500 the next attempt is due at 4500, not 4000.
        device_retry retry(1000);
        for (const wake& w : c.wakes) EXPECT_EQ(w.due, retry.due(w.has_device, w.now_ms)) << "at " << w.now_ms;
    }
}

} // namespace
