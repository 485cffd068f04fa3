// The arithmetic of the frameless window: which part of it a point is on,
// and where a moved window lands near the edges of the work area.
#pragma once

#include "utility/platform.h"

// Width of the resizing borders, counted inclusively from each edge.
const int resize_border = 4;
// A window edge closer than this to a work-area edge snaps onto it.
const int snap_distance = 25;

// The hit-test code of screen point (x, y) for a resizable window with the
// given rectangle: a border or corner code, or HTCLIENT.
LRESULT border_hit_test(const RECT& window, int x, int y);

// Where the context menu opens for the point of a WM_CONTEXTMENU: that
// point, or for the keyboard's (-1, -1) the pointer when it is inside the
// window and the window's centre when it is not.
POINT context_menu_point(POINT message_point, const RECT& window, POINT cursor);

// The window rectangle moved so that its top-left is `top_left`, then
// snapped horizontally and vertically onto the nearby work-area edges.
RECT place_and_snap(const RECT& window, POINT top_left, const RECT& work_area);
