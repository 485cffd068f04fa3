// The seek keys' arithmetic: where a run of presses lands, clamped to the
// medium, and how presses between two frames become one target.
#include "player/seek_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::int64_t second = 10000000;
const seek_step back{false, -5 * second};
const seek_step forward{false, 5 * second};
const seek_step minute_back{false, -60 * second};
const seek_step minute_forward{false, 60 * second};
const seek_step start{true, 0};

struct timed_press {
    seek_step step;
    std::int64_t at_ms;
};

// The presses noted before one frame, and what that frame finds and expects.
struct frame {
    std::vector<timed_press> presses;
    std::int64_t position;
    std::int64_t duration;
    std::int64_t target;
};

struct seek_case {
    const char* name;
    std::vector<frame> frames;
};

TEST(seek_steps, presses_land_on_their_targets)
{
    const std::int64_t half_minute = 30 * second;
    const seek_case cases[] = {
        {"forward from the graph's position", {{{{forward, 0}}, 3 * second, half_minute, 8 * second}}},
        {"back from the graph's position", {{{{back, 0}}, 12 * second, half_minute, 7 * second}}},
        {"a minute each way", {{{{minute_forward, 0}}, 0, 600 * second, 60 * second},
                               {{{minute_back, 1000}}, 70 * second, 600 * second, 10 * second}}},
        {"home", {{{{start, 0}}, 17 * second, half_minute, 0}}},
        {"before the start is the start", {{{{back, 0}}, 2 * second, half_minute, 0}}},
        {"past the end is the end", {{{{forward, 0}}, 28 * second, half_minute, half_minute}}},
        {"a minute past a short medium's end", {{{{minute_forward, 0}}, 0, half_minute, half_minute}}},
        // Each press is clamped in turn, not their sum.
        {"to the end and back", {{{{forward, 0}, {back, 30}}, 28 * second, half_minute, 25 * second}}},
        {"to the start and on", {{{{back, 0}, {forward, 30}}, 2 * second, half_minute, 5 * second}}},
        {"home, then forward", {{{{forward, 0}, {start, 30}, {forward, 60}}, 9 * second, half_minute, 5 * second}}},
        // Between two frames any number of presses make one target.
        {"three presses, one frame", {{{{forward, 0}, {forward, 33}, {forward, 66}}, 0, half_minute, 15 * second}}},
        // A press soon after the last one moves from the last target, even
        // when the graph still reports where it was.
        {"held key, graph behind",
         {{{{forward, 0}}, 0, half_minute, 5 * second},
          {{{forward, 33}}, 0, half_minute, 10 * second},
          {{{forward, 66}}, 1 * second, half_minute, 15 * second}}},
        {"held key at the end stays at the end",
         {{{{forward, 0}}, 29 * second, half_minute, half_minute},
          {{{forward, 33}}, 29 * second, half_minute, half_minute}}},
        // After a pause the graph's position is the one to move from.
        {"a press after a pause",
         {{{{forward, 0}}, 0, half_minute, 5 * second},
          {{{forward, seek_sequence_gap_ms}}, 6 * second, half_minute, 11 * second}}},
        {"a press just inside the gap",
         {{{{forward, 0}}, 0, half_minute, 5 * second},
          {{{forward, seek_sequence_gap_ms - 1}}, 6 * second, half_minute, 10 * second}}},
        // A graph that reports a position outside the medium.
        {"position past the end", {{{{back, 0}}, 40 * second, half_minute, 25 * second}}},
        {"negative position", {{{{forward, 0}}, -second, half_minute, 5 * second}}},
    };
    for (const seek_case& c : cases) {
        SCOPED_TRACE(c.name);
        seek_steps steps;
        for (const frame& f : c.frames) {
            for (const timed_press& p : f.presses) steps.press(p.step, p.at_ms, false);
            ASSERT_TRUE(steps.pending());
            EXPECT_EQ(f.target, steps.take_target(f.position, f.duration));
            EXPECT_FALSE(steps.pending()) << "a frame takes every press";
        }
    }
}

TEST(seek_steps, a_refusal_forgets_the_presses_and_the_last_target)
{
    seek_steps steps;
    steps.press(forward, 0, false);
    EXPECT_EQ(5 * second, steps.take_target(0, 30 * second));
    steps.press(forward, 30, false);
    steps.refuse();
    EXPECT_FALSE(steps.pending());
    // The next press moves from the graph, the target before the refusal being gone.
    steps.press(forward, 60, false);
    EXPECT_EQ(25 * second, steps.take_target(20 * second, 30 * second));
}

TEST(seek_steps, auto_repeats_alone_are_not_a_fresh_press)
{
    seek_steps steps;
    steps.press(forward, 0, true);
    steps.press(forward, 33, true);
    EXPECT_FALSE(steps.pending_fresh_press());
    steps.press(forward, 66, false);
    EXPECT_TRUE(steps.pending_fresh_press());
    steps.refuse();
    EXPECT_FALSE(steps.pending_fresh_press());
    steps.press(back, 100, false);
    steps.take_target(0, 30 * second);
    EXPECT_FALSE(steps.pending_fresh_press());
}

TEST(seek_steps, a_graph_run_for_a_paused_seek_pauses_once_its_frame_has_come)
{
    const struct {
        const char* name;
        bool run;
        std::uint32_t frames_now;
        std::int64_t now;
        bool due;
    } cases[] = {
        {"no seek ran the graph", false, 11, 100, false},
        {"no frame yet", true, 10, 100, false},
        {"the frame came", true, 11, 100, true},
        {"the count wrapped round to the same", true, static_cast<std::uint32_t>(10ull + 0x100000000ull), 100, false},
        {"no frame, just in time", true, 10, seek_frame_wait_ms - 1, false},
        {"no frame in time", true, 10, seek_frame_wait_ms, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seek_steps steps;
        if (c.run) steps.run_until_frame(10, 0);
        EXPECT_EQ(c.due, steps.take_pause_due(c.frames_now, c.now));
        if (c.due) EXPECT_FALSE(steps.take_pause_due(c.frames_now + 1, c.now + seek_frame_wait_ms)) << "once";
    }
    // A seek that runs the graph again starts the wait again.
    seek_steps steps;
    steps.run_until_frame(10, 0);
    steps.press(forward, 0, false);
    EXPECT_FALSE(steps.take_pause_due(11, 100)) << "a press waits: its seek comes first";
    steps.take_target(0, 30 * second);
    steps.run_until_frame(10, 0);
    steps.run_until_frame(12, 300);
    EXPECT_FALSE(steps.take_pause_due(12, 400));
    EXPECT_TRUE(steps.take_pause_due(13, 400));
}

} // namespace
