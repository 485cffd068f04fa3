/*
 * Checks the calculations behind the taskbar button: turning a position in percent into a bar
 * value, and deciding which of bar state, value and icon must be sent for the player's present
 * state. Each row of the second table feeds next_update what the button last showed, then passes
 * its answer through after, so the two are tested as a round trip. No window or taskbar is
 * involved; time enters only as a count of milliseconds.
 */
#include "shell/taskbar_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using taskbar::play_icon;
using taskbar::progress;

TEST(taskbar_progress, the_value_is_thousandths_of_the_length_within_it)
{
    struct row {
        float percent;
        std::uint64_t value;
    };
    // The fraction is cut off, not rounded: 0.05 percent is half a thousandth and gives 0, 99.95
    // gives 999. Anything past either end is held to 0 or 1000, and NaN, which fails every ordered
    // comparison, must still come out as 0.
    const row rows[] = {
        {0.0f, 0},      {0.05f, 0},   {0.1f, 1},     {25.0f, 250},  {99.95f, 999},
        {100.0f, 1000}, {130.0f, 1000},
        // No length, and a position read wrongly.
        {-1.0f, 0},     {-0.5f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 1000},
    };
    for (const row& r : rows) EXPECT_EQ(r.value, taskbar::progress_value(r.percent)) << r.percent;
}

TEST(taskbar_progress, each_step_sends_what_changed_and_the_value_at_most_once_a_second)
{
    const player_state unloaded = player_state::unloaded, stopped = player_state::stopped,
                       paused = player_state::paused, playing = player_state::playing;
    struct row {
        const char* name;
        taskbar::shown last;
        player_state state;
        float percent;
        // Milliseconds since a value was last sent; the rows at 999 and 1000 pin the limit, which
        // belongs to the sending side.
        std::uint64_t since_value;
        taskbar::update calls;
    };
    // The two brace lists differ in order: shown is state, icon, value, while update is state,
    // value, icon. A bar that appears gets its value regardless of the clock, even an unchanged 0;
    // otherwise 460 against 450 after 300 ms is held back.
    const row rows[] = {
        {"a new button over a stopped medium", {progress::none, play_icon::play, 0}, stopped, 40.0f, 0, {}},
        {"a new button over nothing loaded", {progress::none, play_icon::play, 0}, unloaded, -1.0f, 0, {}},
        {"play: the bar appears with the value at once", {progress::none, play_icon::play, 0}, playing, 40.0f, 0,
         {progress::normal, 400, play_icon::pause}},
        {"a new button over a playing medium", {progress::none, play_icon::pause, 0}, playing, 12.5f, 0,
         {progress::normal, 125, std::nullopt}},
        {"playing on within the second", {progress::normal, play_icon::pause, 400}, playing, 45.0f, 999, {}},
        {"playing on after a second", {progress::normal, play_icon::pause, 400}, playing, 45.0f, 1000,
         {std::nullopt, 450, std::nullopt}},
        {"playing on long after, the value unchanged", {progress::normal, play_icon::pause, 450}, playing, 45.0f,
         60000, {}},
        {"pause within the second: the state at once, the value later", {progress::normal, play_icon::pause, 450},
         paused, 46.0f, 300, {progress::paused, std::nullopt, play_icon::play}},
        {"paused, seeking after a second", {progress::paused, play_icon::play, 460}, paused, 80.0f, 2000,
         {std::nullopt, 800, std::nullopt}},
        {"resume", {progress::paused, play_icon::play, 800}, playing, 80.0f, 100,
         {progress::normal, std::nullopt, play_icon::pause}},
        {"stop: no value without a bar", {progress::normal, play_icon::pause, 800}, stopped, 0.0f, 5000,
         {progress::none, std::nullopt, play_icon::play}},
        {"stopped on", {progress::none, play_icon::play, 800}, stopped, 0.0f, 5000, {}},
        {"unloaded from paused", {progress::paused, play_icon::play, 300}, unloaded, -1.0f, 5000,
         {progress::none, std::nullopt, std::nullopt}},
        {"play again from stopped within the second", {progress::none, play_icon::play, 800}, playing, 0.0f, 10,
         {progress::normal, 0, play_icon::pause}},
        {"a medium without a length plays", {progress::none, play_icon::play, 0}, playing, -1.0f, 0,
         {progress::normal, 0, play_icon::pause}},
        {"an unknown state shows nothing", {progress::normal, play_icon::pause, 500}, static_cast<player_state>(7),
         50.0f, 5000, {progress::none, std::nullopt, play_icon::play}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const taskbar::update calls = taskbar::next_update(r.last, r.state, r.percent, r.since_value);
        // Whole optionals are compared, so sending 0 and sending nothing are different results.
        EXPECT_EQ(r.calls.state, calls.state);
        EXPECT_EQ(r.calls.value, calls.value);
        EXPECT_EQ(r.calls.icon, calls.icon);
        // What the button shows afterwards is what the player is.
        const taskbar::shown now = taskbar::after(r.last, calls);
        EXPECT_EQ(taskbar::progress_for(r.state), now.state);
        EXPECT_EQ(taskbar::icon_for(r.state), now.icon);
        // A value not sent must stay remembered, even with the bar gone: the stop row keeps 800.
        EXPECT_EQ(calls.value.value_or(r.last.value), now.value);
    }
}

} // namespace
