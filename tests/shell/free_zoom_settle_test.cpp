#include "player/tolvik.h"

#include "support/player_harness.h"

#include "resource.h"

#include <gtest/gtest.h>

namespace {

dimensions window_rect_size(HWND window)
{
    RECT r;
    EXPECT_TRUE(::GetWindowRect(window, &r));
    return {r.right - r.left, r.bottom - r.top};
}

// In the Free zoom the scale comes from the window's own width, so with a
// display aspect other than the video's every refit would widen the window
// again. An outside size change must lead to one fit and then stay.
TEST(free_zoom, a_size_change_from_outside_settles_after_one_fit)
{
    test_support::player_harness harness(test_support::player_harness::with_window);
    tolvik& p = harness.player();
    HWND window = p.main_window.get_handle();
    p.set_zoom_mode(ID_ZOOM_FREE);
    p.set_aspect_mode(ID_ASPECT_16_9);
    harness.pump(std::chrono::milliseconds(300));

    ::SetWindowPos(window, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
    harness.pump(std::chrono::milliseconds(800));
    const dimensions settled = window_rect_size(window);
    harness.pump(std::chrono::milliseconds(800));
    EXPECT_EQ(settled, window_rect_size(window));
    // 700 wide at 640 x 480 scales to 700 x 525, widened to 16:9: 933 x 525
    // stored, 932 x 524 asked of the system.
    EXPECT_EQ((dimensions{932, 524}), settled);
    EXPECT_EQ((dimensions{933, 525}), p.window_size);
}

} // namespace
