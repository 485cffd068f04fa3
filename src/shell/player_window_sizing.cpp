// The window-side limits while the user resizes or maximises: the largest
// and smallest sizes, and keeping the display aspect at every edge.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "shell/sizing_rules.h"
#include "shell/window_monitor.h"

// Both read the modes without the size lock: the window's thread never
// waits for the sizing code of another thread here.
void player_window::onGetMinMaxInfo(HWND hwnd, MINMAXINFO* info)
{
    MONITORINFO monitor;
    monitor_of(hwnd, monitor);
    sizing::apply_min_max(sizing::min_max(size_of(monitor.rcMonitor), size_of(monitor.rcWork),
                                          player->full_screen, player->display_aspect(), display_scale()),
                          *info);
}

LRESULT player_window::onSizing(WPARAM edge, RECT* rectangle)
{
    refit.sizing();
    *rectangle = sizing::on_sizing(static_cast<int>(edge), *rectangle, player->display_aspect());
    return TRUE;
}

void player_window::onDpiChanged(HWND hwnd, unsigned new_dpi, const RECT* suggested)
{
    // The controls take the new scale with the next frame, the limits with
    // the next WM_GETMINMAXINFO.
    dpi = new_dpi;
    // Full screen the window already covers its monitor.
    if (suggested == nullptr || player->full_screen) return;
    // The system's rectangle, in physical pixels; the resize that follows
    // refits a zoom preset to the video at the preset from there, so 100 %
    // stays one video pixel per pixel, and Free keeps the suggested width.
    const dimensions size = size_of(*suggested);
    ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, size.width, size.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}
