// A width and a height in pixels.
#pragma once

#include "utility/platform.h"

struct dimensions {
    int width;
    int height;
};

inline bool operator==(dimensions a, dimensions b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(dimensions a, dimensions b) { return !(a == b); }

// The width and height of a rectangle.
inline dimensions size_of(const RECT& r) { return dimensions{r.right - r.left, r.bottom - r.top}; }
