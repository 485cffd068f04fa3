/*
 * Integer rectangle arithmetic for a window that does its own hit testing, moving and menu
 * placement. The functions neither call each other nor keep state, so each result depends on its
 * arguments and the header's two distances.
 */
#include "shell/window_geometry.h"

#include <cstdlib>

LRESULT border_hit_test(const RECT& window, int x, int y)
{
    // Both ends are inclusive: with left at 100 and a border of 4, x = 104 still hits and 105 does
    // not.
    const bool left = x >= window.left && x <= window.left + resize_border;
    const bool right = x >= window.right - resize_border && x <= window.right;
    const bool top = y >= window.top && y <= window.top + resize_border;
    const bool bottom = y >= window.bottom - resize_border && y <= window.bottom;

    if (left) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    if (right) return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    return top ? HTTOP : bottom ? HTBOTTOM : HTCLIENT;
}

RECT place_and_snap(const RECT& window, POINT top_left, const RECT& work_area)
{
    RECT placed = window;
    ::OffsetRect(&placed, top_left.x - window.left, top_left.y - window.top);

    int dx = 0;
    // Strictly closer, so a gap of 24 snaps and 25 does not; the left edge wins when both are
    // near.
    if (std::abs(placed.left - work_area.left) < snap_distance)
        dx = work_area.left - placed.left;
    else if (std::abs(placed.right - work_area.right) < snap_distance)
        dx = work_area.right - placed.right;

    int dy = 0;
    if (std::abs(placed.top - work_area.top) < snap_distance)
        dy = work_area.top - placed.top;
    else if (std::abs(placed.bottom - work_area.bottom) < snap_distance)
        dy = work_area.bottom - placed.bottom;

    ::OffsetRect(&placed, dx, dy);
    return placed;
}

POINT context_menu_point(POINT message_point, const RECT& window, POINT cursor)
{
    // One coordinate of -1 alone is a real point on a multi-monitor desktop.
    if (message_point.x != -1 || message_point.y != -1) return message_point;
    if (::PtInRect(&window, cursor)) return cursor;
    return POINT{window.left + (window.right - window.left) / 2, window.top + (window.bottom - window.top) / 2};
}
