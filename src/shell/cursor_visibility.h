// The cursor's display count and the clock of mouse activity.
#pragma once

#include "utility/platform.h"

// Raise the display count until the cursor shows; a count that already
// shows it is left as it is, so that any activity, and every tick of the
// cursor timer, may call this. A shown cursor never hides on the way (no
// flicker): the count is probed upwards.
inline void show_cursor()
{
    int count = ::ShowCursor(TRUE);
    if (count > 0) {
        ::ShowCursor(FALSE);
        return;
    }
    while (count < 0) count = ::ShowCursor(TRUE);
}

// Lower the display count until the cursor hides; a hidden one stays as it
// is, and never shows on the way.
inline void hide_cursor()
{
    int count = ::ShowCursor(FALSE);
    if (count < -1) {
        ::ShowCursor(TRUE);
        return;
    }
    while (count >= 0) count = ::ShowCursor(FALSE);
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
