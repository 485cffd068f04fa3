#include "controls/path_contour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace extrusion {

PathContour::PathContour(std::vector<PathPoint> contour_points) : points(std::move(contour_points)) {}

std::size_t PathContour::wrap(std::ptrdiff_t i) const
{
    if (points.empty()) throw std::out_of_range("PathContour has no points");
    const auto n = static_cast<std::ptrdiff_t>(points.size());
    const std::ptrdiff_t r = i >= 0 ? i % n : (n - (-(i + 1) % n) - 1);
    return static_cast<std::size_t>(r);
}

const PathPoint& PathContour::operator[](std::ptrdiff_t i) const { return points[wrap(i)]; }

PathPoint& PathContour::operator[](std::ptrdiff_t i) { return points[wrap(i)]; }

double PathContour::corner_cosine(std::ptrdiff_t i) const
{
    const PathPoint& p = (*this)[i];
    const PathPoint& before = (*this)[i - 1];
    const PathPoint& after = (*this)[i + 1];
    const double ax = before.x - p.x, ay = before.y - p.y;
    const double bx = after.x - p.x, by = after.y - p.y;
    const double lengths = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    if (lengths == 0.0) return 0.0;
    // Rounding can carry a fold-back just past 1; it is still the sharpest corner.
    return std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0);
}

PathPoint PathContour::smooth_normal(std::ptrdiff_t i) const
{
    const PathPoint& p = (*this)[i];
    const PathPoint& before = (*this)[i - 1];
    const PathPoint& after = (*this)[i + 1];
    const PathPoint a = unit_vector(before.x - p.x, before.y - p.y);
    const PathPoint b = unit_vector(after.x - p.x, after.y - p.y);
    const PathPoint t = unit_vector(b.x - a.x, b.y - a.y);
    return {t.y, t.x};
}

PathPoint unit_vector(double x, double y)
{
    const double length = std::sqrt(x * x + y * y);
    if (length == 0.0) return {0.0, 0.0};
    return {x / length, y / length};
}

} // namespace extrusion
