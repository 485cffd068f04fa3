/*
 * Renders the playback times through the controls on a device and checks both the requested texts
 * and the pixels that reach the window. A test sets controls->playback, runs frames with the
 * pointer at a chosen spot, then looks at the read-out's request, extent, build count or light
 * pixels. The pointer decides what is visible, so frames must run before anything is measured.
 * readout_due() is checked around those frames to show when the read-out needs making again.
 */
#include "controls_device_fixture.h"

#include "utility/clock_text.h"

#include <gtest/gtest.h>

namespace {

using controls_test::controls_device_fixture;

// One second in the clock units that playback_time carries.
const std::int64_t second = utility::units_per_second;

class time_readout_render : public controls_device_fixture {
protected:
    // Light pixels (the letters over black) in a region of the window.
    static int light_in(const render_test::picture& shown, RECT area)
    {
        // The right and bottom edges are exclusive. Only the low byte of a pixel is tested, which
        // is enough to tell light letters from black.
        int light = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x)
                if ((shown.rgb(x, y) & 0xFF) > 180) ++light;
        return light;
    }
    // Above the panel, right half: where the read-out stands.
    RECT readout_area() const { return RECT{width / 2, height - 40 - 24, width, height - 40}; }
    // Resting the pointer here brings the panel up; at the window's centre, below, it stays
    // hidden.
    const POINT on_buttons{20, height - 10};
    const POINT away{width / 2, height / 2};
};

TEST_F(time_readout_render, shows_with_the_panel_and_only_with_something_loaded)
{
    controls->playback = controls::playback_time{true, 83 * second, 600 * second};
    // Hidden bands: no read-out, and none due.
    render_test::picture shown = frames(2, away);
    EXPECT_EQ(0, light_in(shown, readout_area()));
    EXPECT_FALSE(controls->readout_due());

    // Enough frames for the panel to fade in fully; 83 seconds then read 1:23 and 600 read 10:00.
    shown = frames(12, on_buttons);
    EXPECT_GT(light_in(shown, readout_area()), 30);
    EXPECT_EQ(L"1:23 / 10:00", controls->readout.request().text);
    EXPECT_FALSE(controls->readout_due());

    controls->playback = controls::playback_time{};
    // Unloading makes the read-out due once more, so that the next frame can take the old text
    // away.
    EXPECT_TRUE(controls->readout_due());
    shown = frame();
    EXPECT_EQ(0, light_in(shown, readout_area()));
    EXPECT_FALSE(controls->readout_due());
}

TEST_F(time_readout_render, its_longest_text_is_no_larger_than_its_placement_allows_for)
{
    // time_readout_test places images up to 120 x 16 at the smallest window.
    controls->playback = controls::playback_time{true, 88 * 3600 * second + 3599 * second, 99 * 3600 * second};
    frames(12, on_buttons);
    EXPECT_EQ(L"88:59:59 / 99:00:00", controls->readout.request().text);
    const dimensions extent = controls->readout.extent();
    EXPECT_LE(extent.width, 120);
    EXPECT_LE(extent.height, 16);
    // 1:02:03 / 1:45:00, which must fit the second size in that test's list.
    controls->playback = controls::playback_time{true, 3723 * second, 6300 * second};
    frame();
    EXPECT_LE(controls->readout.extent().width, 104);
    EXPECT_LE(controls->readout.extent().height, 16);
}

TEST_F(time_readout_render, is_made_again_only_when_the_second_changes)
{
    controls->playback = controls::playback_time{true, 83 * second, 600 * second};
    frames(12, on_buttons);
    // The first build has already happened, so later counts are compared with this one.
    const std::uint32_t made = controls->readout.builds();
    // Frames within the same second change nothing.
    for (std::int64_t part : {std::int64_t{1}, second / 4, second / 2, second - 1}) {
        // The position is cut down to whole seconds, not rounded: even one unit short of 84
        // seconds it still reads 1:23.
        controls->playback.position = 83 * second + part;
        EXPECT_FALSE(controls->readout_due()) << part;
        frame();
    }
    EXPECT_EQ(made, controls->readout.builds());
    controls->playback.position = 84 * second;
    EXPECT_TRUE(controls->readout_due());
    frame();
    EXPECT_EQ(made + 1, controls->readout.builds());
    EXPECT_EQ(L"1:24 / 10:00", controls->readout.request().text);
}

TEST_F(time_readout_render, the_pointer_over_the_bar_shows_the_time_under_it)
{
    controls->playback = controls::playback_time{true, 0, 600 * second};
    frames(12, on_buttons);
    // On the buttons the pointer is not over the bar, so there is no time to show.
    EXPECT_EQ(L"", controls->hover_time_label.request().text);
    // The bar's middle at 320 wide: the thumb travels 175 pixels from 107.
    const POINT middle{107 + 87, height - 20};
    const render_test::picture shown = frames(2, middle);
    // 87 of 175 pixels of a 600 second medium is 298.3 seconds, shown as 4:58.
    EXPECT_EQ(L"4:58", controls->hover_time_label.request().text);
    EXPECT_GT(light_in(shown, RECT{middle.x - 30, height - 40 - 20, middle.x + 30, height - 40}), 10);
    // Nothing loaded: no time there.
    controls->playback = controls::playback_time{};
    frame();
    EXPECT_EQ(L"", controls->hover_time_label.request().text);
}

TEST_F(time_readout_render, its_texts_scale_with_the_display)
{
    controls->playback = controls::playback_time{true, 83 * second, 600 * second};
    const struct {
        float scale;
        // Eleven pixels times the scale, rounded to the nearest with halves going up: 13.75 gives
        // 14 and 16.5 gives 17.
        int height;
    } cases[] = {{1.0f, 11}, {1.25f, 14}, {1.5f, 17}, {2.0f, 22}};
    for (const auto& c : cases) {
        player.scale = c.scale;
        frames(12, on_buttons);
        EXPECT_EQ(c.height, controls->readout.request().pixel_height) << c.scale;
        // The height follows the scale even while the label has no text, as here with the pointer
        // on the buttons.
        EXPECT_EQ(c.height, controls->hover_time_label.request().pixel_height) << c.scale;
    }
}

} // namespace
