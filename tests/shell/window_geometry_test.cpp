/*
 * Checks three pure functions on window rectangles with boundary values on both sides of each
 * threshold: the hit test of the resize border, the snapping of a moved window to the work area,
 * and the choice of the context menu position. The functions get rectangles and points as
 * arguments and no window is created, so monitors left of, above or beside the primary one are
 * simulated by coordinates alone. The tests share no state and can run in any order.
 */
#include "shell/window_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(border_hit_test, borders_are_four_pixels_counted_inclusively)
{
    const RECT window = {100, 200, 740, 680};
    struct point_case {
        int x, y;
        LRESULT expected;
    };
    // A distance of 0 to 4 from a side counts as border, so x from 100 to 104 is left and 736 to
    // 740 is right, with the right and bottom coordinates themselves included. A corner needs both
    // distances in range: (105, 204) is five pixels from the left and is plain top.
    const point_case cases[] = {
        // corners, at the edge and at the inner end of the border
        {100, 200, HTTOPLEFT},     {104, 204, HTTOPLEFT},     {740, 200, HTTOPRIGHT},  {736, 204, HTTOPRIGHT},
        {100, 680, HTBOTTOMLEFT},  {104, 676, HTBOTTOMLEFT},  {740, 680, HTBOTTOMRIGHT}, {736, 676, HTBOTTOMRIGHT},
        // edges
        {100, 400, HTLEFT},        {104, 400, HTLEFT},        {740, 400, HTRIGHT},     {736, 400, HTRIGHT},
        {400, 200, HTTOP},         {400, 204, HTTOP},         {400, 680, HTBOTTOM},    {400, 676, HTBOTTOM},
        // one pixel further in is the client area
        {105, 400, HTCLIENT},      {735, 400, HTCLIENT},      {400, 205, HTCLIENT},    {400, 675, HTCLIENT},
        {105, 204, HTTOP},         {104, 205, HTLEFT},        {735, 676, HTBOTTOM},    {736, 675, HTRIGHT},
        {420, 440, HTCLIENT},
    };
    for (const point_case& c : cases)
        EXPECT_EQ(c.expected, border_hit_test(window, c.x, c.y)) << c.x << ", " << c.y;
}

TEST(border_hit_test, left_wins_over_right_and_top_over_bottom_when_borders_overlap)
{
    // At x = 3 the left and right sides are both three pixels away, so the order of the checks
    // decides. At 5 the near side is out of range and the far one is a single pixel away.
    const RECT tiny = {0, 0, 6, 6};
    EXPECT_EQ(HTTOPLEFT, border_hit_test(tiny, 3, 3));
    EXPECT_EQ(HTBOTTOMLEFT, border_hit_test(tiny, 3, 5));
    EXPECT_EQ(HTTOPRIGHT, border_hit_test(tiny, 5, 3));
    EXPECT_EQ(HTLEFT, border_hit_test(RECT{0, 0, 6, 100}, 3, 50));
    EXPECT_EQ(HTTOP, border_hit_test(RECT{0, 0, 100, 6}, 50, 3));
}

TEST(place_and_snap, snaps_edges_closer_than_25_pixels)
{
    const RECT work = {0, 0, 1920, 1040};
    const RECT window = {300, 300, 940, 780};  // 640 x 480
    struct move_case {
        const char* name;
        POINT to;
        POINT expected;
    };
    // The distance must be below 25 on either side of an edge, and each axis snaps on its own.
    // With 640 columns the right edge is met at 1920 - 640 = 1280, so 1256 snaps to 1280 and 1255
    // stays.
    const move_case cases[] = {
        {"away from every edge", {400, 300}, {400, 300}},
        {"24 px right of the left edge", {24, 300}, {0, 300}},
        {"25 px right of the left edge", {25, 300}, {25, 300}},
        {"24 px beyond the left edge", {-24, 300}, {0, 300}},
        {"25 px beyond the left edge", {-25, 300}, {-25, 300}},
        {"24 px short of the right edge", {1920 - 640 - 24, 300}, {1280, 300}},
        {"25 px short of the right edge", {1920 - 640 - 25, 300}, {1255, 300}},
        {"24 px past the right edge", {1920 - 640 + 24, 300}, {1280, 300}},
        {"24 px below the top", {400, 24}, {400, 0}},
        {"25 px below the top", {400, 25}, {400, 25}},
        {"24 px above the bottom", {400, 1040 - 480 - 24}, {400, 560}},
        {"25 px above the bottom", {400, 1040 - 480 - 25}, {400, 535}},
        {"near a corner", {10, 1040 - 480 + 7}, {0, 560}},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window supplies its size alone; its old position at 300, 300 has no influence on the
        // result.
        const RECT placed = place_and_snap(window, c.to, work);
        EXPECT_EQ(c.expected.x, placed.left);
        EXPECT_EQ(c.expected.y, placed.top);
        EXPECT_EQ(640, placed.right - placed.left);
        EXPECT_EQ(480, placed.bottom - placed.top);
    }
}

TEST(place_and_snap, the_left_and_top_edges_win_when_both_are_near)
{
    // A work area barely larger than the window: both edges are in range.
    const RECT work = {0, 0, 650, 490};
    const RECT window = {0, 0, 640, 480};
    // At 3, 4 the right side is 7 pixels and the bottom 6 pixels from the work area's edges. If
    // those won, the window would land at 10, 10.
    const RECT placed = place_and_snap(window, POINT{3, 4}, work);
    EXPECT_EQ(0, placed.left);
    EXPECT_EQ(0, placed.top);
}

TEST(place_and_snap, uses_the_work_area_of_a_monitor_away_from_the_origin)
{
    const RECT work = {1920, 40, 3840, 1080};
    const RECT window = {0, 0, 640, 480};
    const RECT placed = place_and_snap(window, POINT{1940, 60}, work);
    EXPECT_EQ(1920, placed.left);
    EXPECT_EQ(40, placed.top);
    // The right and bottom edges must also be measured from this work area: 3190 + 640 is 10 short
    // of 3840 and moves to 3200, and 610 + 480 is 10 past 1080 and moves to 600.
    const RECT far_edge = place_and_snap(window, POINT{3840 - 640 - 10, 1080 - 480 + 10}, work);
    EXPECT_EQ(3200, far_edge.left);
    EXPECT_EQ(600, far_edge.top);
}

TEST(context_menu_point, the_keyboard_opens_it_at_the_window_on_any_monitor)
{
    // A window on a monitor left of and above the primary one.
    const RECT window = {-1300, -500, -660, -20};
    struct point_case {
        const char* name;
        POINT message_point;
        POINT cursor;
        POINT expected;
    };
    // WM_CONTEXTMENU carries -1, -1 when the keyboard opens the menu; other negative points are
    // real positions here. The cursor is then used if it is inside the window, otherwise the
    // centre, (-1300 - 660) / 2 = -980 and (-500 - 20) / 2 = -260. The right edge at -660 counts
    // as outside.
    const point_case cases[] = {
        {"the mouse's point", {-1000, -300}, {5, 5}, {-1000, -300}},
        {"the keyboard, the pointer inside", {-1, -1}, {-1290, -30}, {-1290, -30}},
        {"the keyboard, the pointer elsewhere", {-1, -1}, {5, 5}, {-980, -260}},
        {"the keyboard, the pointer on the far edge", {-1, -1}, {-660, -300}, {-980, -260}},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT at = context_menu_point(c.message_point, window, c.cursor);
        EXPECT_EQ(c.expected.x, at.x);
        EXPECT_EQ(c.expected.y, at.y);
    }
}

} // namespace
