// A width and a height in pixels.
#pragma once

struct dimensions {
    int width;
    int height;
};

inline bool operator==(dimensions a, dimensions b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(dimensions a, dimensions b) { return !(a == b); }
