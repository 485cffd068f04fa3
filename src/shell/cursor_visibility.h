// The cursor's display count and the clock of mouse activity.
#pragma once

#include "utility/platform.h"

// Raise the display count until the cursor shows; a count that already
// shows it is left as it is, so that any activity may call this.
inline void show_cursor()
{
    ::ShowCursor(FALSE);
    while (::ShowCursor(TRUE) < 0) {
    }
}

// Lower the display count until the cursor hides; a hidden one stays as it is.
inline void hide_cursor()
{
    ::ShowCursor(TRUE);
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
