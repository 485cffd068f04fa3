#include "shell/player_window_fixture.h"

#include "resource.h"
#include "shell/display_scale.h"
#include "support/message_pump.h"

namespace {

using shell_test::player_window_test;
using shell_test::window_rect;

MINMAXINFO limits_of(HWND h)
{
    MINMAXINFO info = {};
    ::SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

TEST(display_scale, is_the_dpi_over_96)
{
    EXPECT_EQ(1.0f, display_scale(96));
    EXPECT_EQ(1.5f, display_scale(144));
    EXPECT_EQ(2.0f, display_scale(192));
    EXPECT_EQ(1.25f, display_scale(120));
    EXPECT_EQ(1.0f, display_scale(0));
}

// The test prefix is at 96 DPI, as the window reads it (the end-to-end
// scenarios at 144 DPI read LogPixels through the same call).
TEST_F(player_window_test, the_window_reads_its_monitors_dpi)
{
    EXPECT_EQ(default_dpi, window_dpi(handle));
    EXPECT_EQ(default_dpi, main.dpi.load());
    EXPECT_EQ(1.0f, main.display_scale());
}

TEST_F(player_window_test, a_dpi_change_takes_the_suggested_place_and_keeps_the_zoom)
{
    struct change_case {
        const char* name;
        int zoom;
        bool full_screen;
        RECT suggested;
        RECT expected;
    };
    const change_case cases[] = {
        {"100 % stays one video pixel a pixel", ID_ZOOM_100, false, {300, 200, 1260, 920}, {300, 200, 940, 680}},
        {"200 %", ID_ZOOM_200, false, {50, 40, 1970, 1480}, {50, 40, 1330, 1000}},
        {"50 %", ID_ZOOM_50, false, {300, 200, 780, 560}, {300, 200, 620, 440}},
        {"Free takes the suggested size", ID_ZOOM_FREE, false, {300, 200, 1200, 875}, {300, 200, 1200, 874}},
    };
    player.set_video_size(640, 480);
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.name);
        player.set_zoom_mode(c.zoom);
        test_support::handle_waiting_messages();
        ::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&c.suggested));
        test_support::handle_waiting_messages();
        EXPECT_EQ(144u, main.dpi.load());
        EXPECT_EQ(1.5f, main.display_scale());
        const RECT r = window_rect(handle);
        EXPECT_EQ(c.expected.left, r.left);
        EXPECT_EQ(c.expected.top, r.top);
        EXPECT_EQ(c.expected.right - c.expected.left, r.right - r.left);
        EXPECT_EQ(c.expected.bottom - c.expected.top, r.bottom - r.top);
        EXPECT_EQ(c.zoom, player.zoom_mode);
        // The smallest window is 1.5 times as large, at the video's shape.
        EXPECT_EQ(240, limits_of(handle).ptMinTrackSize.x);
        EXPECT_EQ(180, limits_of(handle).ptMinTrackSize.y);

        // Back at 96 DPI the limits are today's.
        const RECT here = window_rect(handle);
        ::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&here));
        test_support::handle_waiting_messages();
        EXPECT_EQ(1.0f, main.display_scale());
        EXPECT_EQ(160, limits_of(handle).ptMinTrackSize.x);
        EXPECT_EQ(120, limits_of(handle).ptMinTrackSize.y);
    }

    // Full screen the window stays over its monitor.
    player.set_zoom_mode(ID_ZOOM_100);
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    test_support::handle_waiting_messages();
    ASSERT_TRUE(player.full_screen);
    const RECT covering = window_rect(handle);
    const RECT suggested = {10, 10, 500, 400};
    ::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    test_support::handle_waiting_messages();
    EXPECT_EQ(1.5f, main.display_scale());
    const RECT after = window_rect(handle);
    EXPECT_TRUE(::EqualRect(&covering, &after));
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    test_support::handle_waiting_messages();
    const RECT here = window_rect(handle);
    ::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&here));
}

} // namespace
