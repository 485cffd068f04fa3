// The closed contours of a device context's current path, flattened into
// line segments, in the order their figures appear.
#pragma once

#include "controls/path_contour.h"

#include "utility/platform.h"

#include <vector>

namespace extrusion {

class PathOutline {
public:
    std::vector<PathContour> contours;

    PathOutline() = default;
    explicit PathOutline(std::vector<PathContour> outline_contours);
    // Reads the path closed by EndPath; FlattenPath and GetPath consume it.
    // A figure ends at a point marked PT_CLOSEFIGURE, or where the next
    // figure's PT_MOVETO follows it; an unclosed figure at the end of the
    // path is dropped.
    explicit PathOutline(HDC dc);

    bool empty() const { return contours.empty(); }
};

} // namespace extrusion
