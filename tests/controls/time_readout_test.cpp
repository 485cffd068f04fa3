/*
 * Checks the arithmetic behind the playback times without a device: the texts, the time under the
 * pointer, and where both images are placed. Each placement starts from metrics measured for a
 * window size and an opacity, and the resulting corner is compared with exact numbers or with the
 * areas the other controls occupy. The hover label is placed last, because it has to give way to
 * the read-out's rectangle.
 */
#include "controls/time_readout.h"

#include "utility/clock_text.h"

#include <gtest/gtest.h>

namespace {

using namespace controls;

const std::int64_t second = utility::units_per_second;

// The default layout and images at a given window size. An opacity below 1 also slides the panel
// down, so it changes positions as well.
metrics shown_panel(int width, int height, float opacity = 1.0f)
{
    return measure(default_layout, default_images, width, height, opacity);
}

// Edges that only touch do not count: a rectangle ending at x = 10 and one starting there are
// apart.
bool overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The position bar in window space.
RECT bar_of(const metrics& m)
{
    // The layout measures heights up from the window's bottom, so each is subtracted from the
    // window height to get rows counted from the top.
    const columns c = track_columns(default_layout, m);
    return RECT{static_cast<LONG>(c.x[0]), m.height - static_cast<LONG>(c.top), static_cast<LONG>(c.x[3]),
                m.height - static_cast<LONG>(c.bottom)};
}

TEST(readout_text, is_empty_with_nothing_loaded)
{
    // The loaded flag decides alone; the times beside it are ignored.
    EXPECT_EQ(L"", readout_text(playback_time{false, 83 * second, 600 * second}));
    EXPECT_EQ(L"1:23 / 10:00", readout_text(playback_time{true, 83 * second, 600 * second}));
    // With an unknown length of zero only the elapsed time is shown, without a slash.
    EXPECT_EQ(L"1:23", readout_text(playback_time{true, 83 * second, 0}));
    EXPECT_EQ(L"1:02:03 / 1:45:00", readout_text(playback_time{true, 3723 * second, 6300 * second}));
}

TEST(readout_corner, meets_no_control_down_to_the_smallest_window)
{
    // The smallest window is 160 wide, at the picture's shape (66 high at
    // 2.40:1, the widest preset); the images are
    // the sizes the read-out's texts take at its height (11 px and a 1 px
    // outline), the longest first.
    const dimensions windows[] = {{160, 90}, {160, 120}, {160, 66}, {200, 150}, {320, 240}, {640, 480}, {1920, 1080}};
    const dimensions texts[] = {{120, 16}, {104, 16}, {64, 16}, {30, 16}};
    // The controls move with the opacity, so a position clear of them at 1 has to be tried
    // part-way down too.
    for (float opacity : {1.0f, 0.5f, 0.1f}) {
        for (const dimensions window : windows) {
            const metrics m = shown_panel(window.width, window.height, opacity);
            for (const dimensions text : texts) {
                // At 160x66 and full opacity the 120x16 image lands at 36, 10, leaving ten rows
                // free above it.
                const POINT at = readout_corner(m, text);
                const RECT area{at.x, at.y, at.x + text.width, at.y + text.height};
                SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " o=" << opacity
                                                << ", text " << text.width << "x" << text.height);
                EXPECT_GE(area.left, 0);
                EXPECT_LE(area.right, window.width);
                EXPECT_GE(area.top, 0);
                EXPECT_FALSE(overlaps(area, bar_of(m)));
                // The thumb anywhere along the bar.
                for (float percent : {0.0f, 50.0f, 100.0f}) {
                    // Measured from the bottom like the bar, and turned over in the same way.
                    const quad t = thumb_quad(default_layout, m, percent);
                    const RECT thumb{static_cast<LONG>(t.left), m.height - static_cast<LONG>(t.top),
                                     static_cast<LONG>(t.right), m.height - static_cast<LONG>(t.bottom)};
                    EXPECT_FALSE(overlaps(area, thumb)) << percent;
                }
                for (int y = area.top; y < area.bottom; ++y)
                    for (int x = area.left; x < area.right; ++x) {
                        // Each pixel of the image is tried, so that it cannot cover a spot that
                        // takes clicks. The assertions stop at the first hit instead of reporting
                        // every pixel.
                        ASSERT_EQ(no_control, button_hit(default_layout, m, x, y)) << x << "," << y;
                        ASSERT_FALSE(in_volume_area(m, x, y)) << x << "," << y;
                        ASSERT_EQ(no_spot, title_hit(default_layout, m, x, y)) << x << "," << y;
                    }
            }
        }
    }
}

TEST(readout_corner, stands_on_the_panel_at_the_right_edge)
{
    // The left edge is the window width less the text width and a margin of 4, so 640 - 96 - 4 =
    // 540, but not below 0. The top is the window height less 40 times the opacity and the text
    // height: 480 - 40 - 16 = 424, and 444 at half opacity.
    struct {
        dimensions window;
        float opacity;
        dimensions text;
        POINT expected;
    } const cases[] = {
        {{640, 480}, 1.0f, {96, 16}, {540, 424}},
        // Sliding down with the panel.
        {{640, 480}, 0.5f, {96, 16}, {540, 444}},
        {{160, 90}, 1.0f, {64, 16}, {92, 34}},
        // Wider than the window: from its left edge.
        {{160, 90}, 1.0f, {200, 16}, {0, 34}},
    };
    for (const auto& c : cases) {
        const POINT at = readout_corner(shown_panel(c.window.width, c.window.height, c.opacity), c.text);
        EXPECT_EQ(c.expected.x, at.x) << c.window.width << " " << c.opacity;
        EXPECT_EQ(c.expected.y, at.y) << c.window.width << " " << c.opacity;
    }
}

TEST(hover_time, is_where_a_press_would_seek)
{
    // At 640 wide the thumb travels 495 pixels from x = 107.
    const metrics m = shown_panel(640, 480);
    // As many seconds as the thumb has pixels to travel, so one pixel is one second: x = 206 is 99
    // pixels along. Positions left of 107 or right of 602 are held to the start and the end.
    const std::int64_t duration = 495 * second;
    struct {
        int x;
        std::int64_t expected;
    } const cases[] = {
        {0, 0}, {107, 0}, {108, second}, {206, 99 * second}, {602, duration}, {639, duration},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.expected, hover_time(m, c.x, duration), 1000) << c.x;
    // Without a length there is no time to give; hover_time_text turns this -1 into an empty text.
    EXPECT_EQ(-1, hover_time(m, 300, 0));
}

TEST(hover_time, reads_like_the_elapsed_time_of_the_read_out)
{
    EXPECT_EQ(L"1:23", hover_time_text(83 * second, 600 * second));
    // A medium of an hour or more brings the hours in even when they are zero, so the text keeps
    // its shape along the bar.
    EXPECT_EQ(L"0:01:23", hover_time_text(83 * second, 6300 * second));
    EXPECT_EQ(L"", hover_time_text(-1, 600 * second));
}

TEST(hover_time_corner, centres_over_the_pointer_inside_the_window)
{
    const metrics m = shown_panel(320, 240);
    const dimensions readout{64, 16};
    // Lands at 252, 184, so it covers x from 252 up to 316.
    const POINT r = readout_corner(m, readout);
    const RECT readout_area{r.x, r.y, r.x + readout.width, r.y + readout.height};
    struct {
        int x;
        LONG left;
        LONG top;
    } const cases[] = {
        {160, 140, 184},
        {5, 0, 184},
        // Over the read-out: a line higher.
        {315, 280, 168},
        {230, 210, 184},
        {240, 220, 168},
    };
    for (const auto& c : cases) {
        // The label is 40 wide, so its left edge is x - 20, held between 0 and 280. At 230 it ends
        // at 250 and clears the read-out; at 240 it ends at 260, overlaps it, and moves up by its
        // 16 rows to 168.
        const POINT at = hover_time_corner(m, c.x, dimensions{40, 16}, readout_area);
        EXPECT_EQ(c.left, at.x) << c.x;
        EXPECT_EQ(c.top, at.y) << c.x;
    }
}

} // namespace
