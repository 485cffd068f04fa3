#include "controls/path_outline.h"

#include <utility>

namespace extrusion {

PathOutline::PathOutline(std::vector<PathContour> outline_contours) : contours(std::move(outline_contours)) {}

PathOutline::PathOutline(HDC dc)
{
    ::FlattenPath(dc);
    const int count = ::GetPath(dc, nullptr, nullptr, 0);
    if (count <= 0) return;

    std::vector<POINT> points(static_cast<std::size_t>(count));
    std::vector<BYTE> types(static_cast<std::size_t>(count));
    const int read = ::GetPath(dc, points.data(), types.data(), count);
    if (read <= 0) return;

    PathContour current;
    for (int i = 0; i < read && i < count; ++i) {
        // A figure still open when the next one begins is kept as closed,
        // as filling closes it. Wine closes only the last contour of each
        // glyph; on Windows every glyph contour ends with PT_CLOSEFIGURE.
        if ((types[i] & ~PT_CLOSEFIGURE) == PT_MOVETO && !current.points.empty()) {
            contours.push_back(std::move(current));
            current = PathContour();
        }
        current.points.push_back({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
        if (types[i] & PT_CLOSEFIGURE) {
            contours.push_back(std::move(current));
            current = PathContour();
        }
    }
}

} // namespace extrusion
