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
    const PathPoint a = direction(p, (*this)[i - 1]);
    const PathPoint b = direction(p, (*this)[i + 1]);
    // A zero-length edge gives a zero vector, and so a cosine of 0.
    // Rounding can carry a fold-back just past 1; it is still the sharpest corner.
    return std::clamp(a.x * b.x + a.y * b.y, -1.0, 1.0);
}

PathPoint PathContour::smooth_normal(std::ptrdiff_t i) const
{
    const PathPoint& p = (*this)[i];
    const PathPoint a = direction(p, (*this)[i - 1]);
    const PathPoint b = direction(p, (*this)[i + 1]);
    const PathPoint t = unit_vector(b.x - a.x, b.y - a.y);
    return {t.y, t.x};
}

PathPoint unit_vector(double x, double y)
{
    // Divided by the larger component first, so that squaring neither
    // overflows for huge components nor vanishes for tiny ones.
    const double scale = std::max(std::fabs(x), std::fabs(y));
    if (scale == 0.0) return {0.0, 0.0};
    x /= scale;
    y /= scale;
    const double length = std::sqrt(x * x + y * y);
    return {x / length, y / length};
}

PathPoint direction(const PathPoint& from, const PathPoint& to)
{
    double dx = to.x - from.x, dy = to.y - from.y;
    // Points near the ends of the range can be further apart than the
    // largest double; halves of them cannot, and keep the direction.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        dx = to.x * 0.5 - from.x * 0.5;
        dy = to.y * 0.5 - from.y * 0.5;
    }
    return unit_vector(dx, dy);
}

} // namespace extrusion
