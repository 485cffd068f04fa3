// The cursor's display count and the clock of mouse activity.
#pragma once

#include "utility/platform.h"

// Raise the display count until the cursor shows.
inline void show_cursor()
{
    while (::ShowCursor(TRUE) < 0) {
    }
}

// Lower the display count until the cursor hides.
inline void hide_cursor()
{
    while (::ShowCursor(FALSE) >= 0) {
    }
}

inline LONGLONG performance_counter()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Read once, on first need.
inline LONGLONG performance_frequency()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency;
}
