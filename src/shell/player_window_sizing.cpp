// The window-side limits while the user resizes or maximises: the largest
// and smallest sizes, and keeping the display aspect at every edge.
#include "shell/player_window.h"

#include "player/tolvik.h"

#include <cmath>

void player_window::onGetMinMaxInfo(HWND hwnd, MINMAXINFO* info)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG monitor_width = monitor.rcMonitor.right - monitor.rcMonitor.left;
    const LONG monitor_height = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
    const LONG work_width = monitor.rcWork.right - monitor.rcWork.left;
    const LONG work_height = monitor.rcWork.bottom - monitor.rcWork.top;
    const double aspect = player->display_aspect();

    POINT limit;
    if (player->full_screen) {
        limit = POINT{monitor_width, monitor_height};
    } else if (static_cast<double>(work_width) / static_cast<double>(work_height) > aspect) {
        limit = POINT{static_cast<LONG>(work_height * aspect), work_height};
    } else {
        limit = POINT{work_width, static_cast<LONG>(std::ceil(work_width / aspect))};
    }
    info->ptMaxSize = limit;
    info->ptMaxTrackSize = limit;
    info->ptMaxPosition = POINT{0, 0};
    info->ptMinTrackSize = POINT{160, static_cast<LONG>(160.0 / aspect)};
}

LRESULT player_window::onSizing(WPARAM edge, RECT* rectangle)
{
    const double w = static_cast<float>(rectangle->right - rectangle->left);
    const double h = static_cast<float>(rectangle->bottom - rectangle->top);
    const double aspect = player->display_aspect();
    const float q = static_cast<float>(w) / static_cast<float>(h);
    const LONG height_for_width = static_cast<LONG>(w / aspect);
    const LONG width_for_height = static_cast<LONG>(aspect * h);

    switch (edge) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT: rectangle->bottom = rectangle->top + height_for_width; break;
    case WMSZ_TOP:
    case WMSZ_BOTTOM: rectangle->right = rectangle->left + width_for_height; break;
    case WMSZ_TOPLEFT:
        if (q > aspect) rectangle->top = rectangle->bottom - height_for_width;
        else rectangle->left = rectangle->right - width_for_height;
        break;
    case WMSZ_TOPRIGHT:
        if (q > aspect) rectangle->top = rectangle->bottom - height_for_width;
        else rectangle->right = rectangle->left + width_for_height;
        break;
    case WMSZ_BOTTOMLEFT:
        if (q > aspect) rectangle->bottom = rectangle->top + height_for_width;
        else rectangle->left = rectangle->right - width_for_height;
        break;
    case WMSZ_BOTTOMRIGHT:
        if (q > aspect) rectangle->bottom = rectangle->top + height_for_width;
        else rectangle->right = rectangle->left + width_for_height;
        break;
    default: break;
    }
    return TRUE;
}
