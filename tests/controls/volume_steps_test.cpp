// The volume keys' and the wheel's arithmetic: steps of the linear level,
// mute, and wheel deltas turned into notches.
#include "controls/volume_steps.h"

#include "controls/controls_layout.h"
#include "render/volume_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using controls::volume_setting;

// The level the graph plays at once the setting is put to it, as the
// marker shows it again: through hundredths of a decibel and back.
float round_trip(float linear) { return linear_volume(controls::audio_volume(linear) / 100.0); }

TEST(volume_steps, steps_move_the_shown_level_by_five_percent_within_the_range)
{
    const struct {
        float shown;
        int steps;
        float expected;
    } cases[] = {
        {1.0f, 1, 1.0f},    {1.0f, -1, 0.95f},  {0.5f, 1, 0.55f},  {0.5f, -2, 0.4f},  {0.03f, -1, 0.0f},
        {0.0f, -1, 0.0f},   {0.0f, 1, 0.05f},   {0.98f, 1, 1.0f},  {0.52f, 1, 0.57f}, {0.5f, 30, 1.0f},
        {0.5f, -30, 0.0f},  {2.0f, -1, 0.95f},  {-1.0f, 1, 0.05f}, {std::numeric_limits<float>::quiet_NaN(), 1, 0.05f},
    };
    for (const auto& c : cases) {
        volume_setting setting;
        setting.step(c.shown, c.steps);
        EXPECT_NEAR(c.expected, setting.applied(), 1e-6f) << c.shown << " by " << c.steps;
        EXPECT_FALSE(setting.is_muted());
    }
}

TEST(volume_steps, steps_through_the_graph_come_back_to_where_they_began)
{
    // The graph keeps hundredths of a decibel: each level read back is a
    // little louder than the one set; twenty steps down and up again end
    // where they started, on the steps' grid all the way.
    volume_setting setting;
    float shown = 1.0f;
    std::vector<float> down;
    for (int i = 0; i < 20; ++i) {
        setting.step(shown, -1);
        shown = round_trip(setting.applied());
        down.push_back(setting.applied());
    }
    EXPECT_EQ(0.0f, shown);
    for (int i = 0; i < 20; ++i) {
        setting.step(shown, 1);
        shown = round_trip(setting.applied());
        EXPECT_NEAR(0.05f * static_cast<float>(i + 1), setting.applied(), 1e-6f) << "step " << i + 1;
    }
    EXPECT_NEAR(1.0f, shown, 1e-6f);
    EXPECT_NEAR(0.5f, down[9], 1e-6f);
}

TEST(volume_steps, mute_keeps_the_level_and_any_change_unmutes)
{
    volume_setting setting;
    setting.set(0.6f);
    setting.toggle_mute(0.6f);
    EXPECT_TRUE(setting.is_muted());
    EXPECT_EQ(0.0f, setting.applied()) << "the marker shows 0 while muted";
    setting.toggle_mute(0.0f);
    EXPECT_FALSE(setting.is_muted());
    EXPECT_NEAR(0.6f, setting.applied(), 1e-6f) << "unmuting restores the level before";

    // The marker moved while muted: its level, unmuted.
    setting.toggle_mute(0.6f);
    setting.set(0.3f);
    EXPECT_FALSE(setting.is_muted());
    EXPECT_NEAR(0.3f, setting.applied(), 1e-6f);

    // A step while muted moves from what the marker shows, 0, and unmutes.
    setting.toggle_mute(0.3f);
    setting.step(0.0f, 1);
    EXPECT_FALSE(setting.is_muted());
    EXPECT_NEAR(0.05f, setting.applied(), 1e-6f);

    // Muting keeps the level the marker shows, not an older one.
    setting.toggle_mute(0.8f);
    setting.toggle_mute(0.0f);
    EXPECT_NEAR(0.8f, setting.applied(), 1e-6f);

    // Muted at silence: unmuting gives silence back.
    setting.set(0.0f);
    setting.toggle_mute(0.0f);
    setting.toggle_mute(0.0f);
    EXPECT_EQ(0.0f, setting.applied());
}

TEST(volume_steps, an_unchosen_level_is_full_volume)
{
    EXPECT_EQ(1.0f, volume_setting().applied());
    EXPECT_EQ(0, controls::audio_volume(volume_setting().applied())) << "the graph's own level at load";
}

TEST(volume_steps, wheel_deltas_add_up_to_notches)
{
    const struct {
        const char* name;
        std::vector<int> deltas;
        std::vector<int> notches;
        int left;
    } cases[] = {
        {"whole notches", {120, -120, 240}, {1, -1, 2}, 0},
        {"a fine wheel's small deltas", {40, 40, 40, 40}, {0, 0, 1, 0}, 40},
        {"odd deltas", {100, 100, 100}, {0, 1, 1}, 60},
        {"turned back before a notch", {60, -60, -60}, {0, 0, 0}, -60},
        {"back past a notch", {60, -200}, {0, -1}, -20},
        {"a notch and a bit", {130, 110}, {1, 1}, 0},
        {"a large delta", {1200, -1}, {10, 0}, -1},
        {"the largest deltas", {32767, -32768}, {273, -273}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int remainder = 0;
        for (std::size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_EQ(c.notches[i], controls::take_wheel_notches(remainder, c.deltas[i])) << "delta " << i;
        EXPECT_EQ(c.left, remainder);
    }
}

} // namespace
