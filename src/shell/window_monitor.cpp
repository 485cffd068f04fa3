/*
 * Asks the system for a monitor's rectangles, given its handle or a window.
 */
#include "shell/window_monitor.h"

bool monitor_info(HMONITOR handle, MONITORINFO& monitor)
{
    monitor = {};
    // GetMonitorInfoW needs cbSize set beforehand.
    monitor.cbSize = sizeof(monitor);
    return ::GetMonitorInfoW(handle, &monitor) != FALSE;
}

bool monitor_of(HWND window, MONITORINFO& monitor)
{
    return monitor_info(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), monitor);
}
