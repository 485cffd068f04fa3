// The monitor a window is on, and what the system says of a monitor: its
// rectangle and its work area.
#pragma once

#include "utility/platform.h"

// The monitor's rectangle and work area; false, with both empty, when the
// system cannot tell.
bool monitor_info(HMONITOR handle, MONITORINFO& monitor);

// The monitor the window is on (the nearest one when it is on none).
bool monitor_of(HWND window, MONITORINFO& monitor);
