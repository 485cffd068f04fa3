// The panel's time read-out (elapsed and total) and the time shown over the
// position bar under the pointer: their texts and where they go. Window
// space (origin top-left, y downwards), as the hit tests are.
#pragma once

#include "controls/controls_layout.h"
#include "player/dimensions.h"

#include <cstdint>
#include <string>

namespace controls {

// What the frame tells the controls of the medium's time, in 100-ns units.
struct playback_time {
    bool loaded = false;
    std::int64_t position = 0;
    std::int64_t duration = 0;  // not above 0: unknown
    bool position_known = false;  // the graph told its position
};

// Text heights in pixels at 96 DPI; they scale with the display.
constexpr int readout_height = 11;
constexpr int hover_time_height = 11;

// Window-space rows the bands cover at the metrics' fade level: the panel
// from its top edge down, the title bar from 0 down to its bottom edge
// (the window's height and 0 while they are hidden).
int panel_top(const metrics& m);
int title_bottom(const metrics& m);

// "elapsed / total", the elapsed time alone for an unknown duration, and
// nothing when nothing is loaded.
std::wstring readout_text(const playback_time& time);

// The read-out's top-left corner for an image of `size`: on the picture just
// above the panel, at the window's right edge, sliding with the panel. The
// panel has no row free of the buttons, the bar's thumb and the volume
// area that an 11-pixel text fits in, at any window width.
POINT readout_corner(const metrics& m, dimensions size);

// The time under the pointer at window x over the position bar: where a
// press there would seek to. None (-1) for an unknown duration.
std::int64_t hover_time(const metrics& m, int x, std::int64_t duration);
std::wstring hover_time_text(std::int64_t time, std::int64_t duration);

// The hover time's top-left corner: centred over the pointer just above
// the panel, kept inside the window, and above the read-out where it would
// cover it.
POINT hover_time_corner(const metrics& m, int x, dimensions size, const RECT& readout);

} // namespace controls
