// The window's DPI and the factor the program's 96-DPI sizes are scaled by.
#pragma once

#include "utility/platform.h"

#include <cmath>

// 96 DPI draws everything at its own size.
constexpr unsigned default_dpi = 96;

// dpi / 96; an unknown DPI (0) draws at 1.
inline float display_scale(unsigned dpi)
{
    return dpi == 0 ? 1.0f : static_cast<float>(dpi) / static_cast<float>(default_dpi);
}

// A size of `pixels` at 96 DPI at the display scale, to the nearest pixel.
inline int scaled_pixels(int pixels, float scale)
{
    return static_cast<int>(std::lround(static_cast<float>(pixels) * scale));
}

// The DPI of the window's monitor; the system's where the system cannot tell
// it per window (before Windows 10), 96 when it cannot tell either.
unsigned window_dpi(HWND window);
