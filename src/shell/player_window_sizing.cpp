// The window-side limits while the user resizes or maximises: the largest
// and smallest sizes, and keeping the display aspect at every edge.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "shell/sizing_rules.h"

namespace {

dimensions size_of(const RECT& r)
{
    return dimensions{r.right - r.left, r.bottom - r.top};
}

} // namespace

// Both read the modes without the size lock: the window's thread never
// waits for the sizing code of another thread here.
void player_window::onGetMinMaxInfo(HWND hwnd, MINMAXINFO* info)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    sizing::apply_min_max(sizing::min_max(size_of(monitor.rcMonitor), size_of(monitor.rcWork), player->full_screen,
                                          player->display_aspect()),
                          *info);
}

LRESULT player_window::onSizing(WPARAM edge, RECT* rectangle)
{
    refit.sizing();
    *rectangle = sizing::on_sizing(static_cast<int>(edge), *rectangle, player->display_aspect());
    return TRUE;
}
