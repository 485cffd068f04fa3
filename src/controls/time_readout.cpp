/*
 * Turns the playback time into the read-out's and the hover label's texts and finds the corner
 * where each goes. Both rest on the row panel_top gives, so they slide with the panel. The hover
 * label also needs the read-out's rectangle, so the read-out is placed first.
 */
#include "controls/time_readout.h"

#include "utility/clock_text.h"

#include <algorithm>

namespace controls {

namespace {

// Between the read-out and the window's right edge.
const int edge_gap = 4;

int trunc_int(float value) { return static_cast<int>(value); }

} // namespace

int panel_top(const metrics& m) { return m.height - trunc_int(m.panel_height + m.panel_offset); }

int title_bottom(const metrics& m) { return trunc_int(m.title_height - m.title_offset); }

std::wstring readout_text(const playback_time& time)
{
    if (!time.loaded) return std::wstring();
    return utility::elapsed_and_total(time.position, time.duration);
}

POINT readout_corner(const metrics& m, dimensions size)
{
    return POINT{std::max(0, m.width - edge_gap - size.width), panel_top(m) - size.height};
}

std::int64_t hover_time(const metrics& m, int x, std::int64_t duration)
{
    if (duration <= 0) return -1;
    // The same steps as in aim_position_drag, so the label agrees with where a press would seek.
    const float percent = drag_percent(clamp_drag(drag_offset_at(m, x), m), m);
    return static_cast<std::int64_t>(static_cast<double>(duration) * percent / 100.0);
}

std::wstring hover_time_text(std::int64_t time, std::int64_t duration)
{
    if (time < 0) return std::wstring();
    // With hours exactly when the read-out has them.
    const std::wstring both = utility::elapsed_and_total(time, duration);
    // Without a space, find returns npos and substr keeps the whole text.
    return both.substr(0, both.find(L' '));
}

POINT hover_time_corner(const metrics& m, int x, dimensions size, const RECT& readout)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    const int left = std::clamp(x - size.width / 2, 0, std::max(0, m.width - size.width));
    const int top = panel_top(m) - size.height;
    const bool over_readout = left < readout.right && readout.left < left + size.width && top < readout.bottom
                              && readout.top < top + size.height;
    return POINT{left, over_readout ? static_cast<int>(readout.top) - size.height : top};
}

} // namespace controls
