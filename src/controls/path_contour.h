// One closed outline contour in path space (GDI logical units, y down).
// The last point joins the first; index access wraps around both ways.
#pragma once

#include <cstddef>
#include <vector>

namespace extrusion {

struct PathPoint {
    double x;
    double y;
};

class PathContour {
public:
    std::vector<PathPoint> points;

    PathContour() = default;
    explicit PathContour(std::vector<PathPoint> contour_points);

    // Index i of n points maps to i mod n, negatives from the end: -1 is the
    // last point and n the first. Throws std::out_of_range when empty.
    const PathPoint& operator[](std::ptrdiff_t i) const;
    PathPoint& operator[](std::ptrdiff_t i);
    std::size_t size() const { return points.size(); }

    // Cosine of the angle between the edges towards the neighbours of point
    // i; 0 when either edge has no length.
    double corner_cosine(std::ptrdiff_t i) const;
    // The contour's averaged direction through point i, as (t.y, t.x): read
    // as (nx, ny) in vertex space (y negated) it is perpendicular to the
    // contour. Zero where the directions cancel or the edges have no length.
    PathPoint smooth_normal(std::ptrdiff_t i) const;

private:
    std::size_t wrap(std::ptrdiff_t i) const;
};

// The unit vector of (x, y), or the zero vector when its length is 0. Any
// finite components give a finite result, however large or small.
PathPoint unit_vector(double x, double y);

// The unit vector from one point towards another, or zero where they
// coincide; finite for any finite points, even where their difference
// overflows.
PathPoint direction(const PathPoint& from, const PathPoint& to);

} // namespace extrusion
