#include "controls/path_contour.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using extrusion::PathContour;
using extrusion::PathPoint;

TEST(path_contour, index_access_wraps_both_ways)
{
    const PathContour triangle({{0, 0}, {1, 0}, {2, 0}});
    const struct {
        std::ptrdiff_t index;
        double x;
    } cases[] = {
        {0, 0}, {2, 2}, {3, 0}, {4, 1}, {7, 1}, {-1, 2}, {-2, 1}, {-3, 0}, {-4, 2}, {-7, 2}, {-9, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.x, triangle[c.index].x) << "index " << c.index;
}

TEST(path_contour, wrapped_access_writes_the_wrapped_point)
{
    PathContour contour({{0, 0}, {1, 0}});
    contour[-1].x = 5;
    contour[2].y = 7;
    EXPECT_EQ(5, contour.points[1].x);
    EXPECT_EQ(7, contour.points[0].y);
}

TEST(path_contour, an_empty_contour_has_no_points_to_reach)
{
    const PathContour empty;
    EXPECT_THROW(empty[0], std::out_of_range);
    EXPECT_THROW(empty[-1], std::out_of_range);
    EXPECT_THROW(empty.corner_cosine(0), std::out_of_range);
}

// Each contour is (previous, point, next) around index 1.
struct corner_case {
    const char* name;
    PathPoint before, at, after;
    double cosine;
    PathPoint smooth;  // (t.y, t.x) of the averaged direction
};

const corner_case corner_cases[] = {
    {"straight line", {0, 0}, {1, 0}, {2, 0}, -1.0, {0, 1}},
    {"straight line downwards", {0, 0}, {0, 3}, {0, 7}, -1.0, {1, 0}},
    {"right angle", {0, 0}, {4, 0}, {4, 4}, 0.0, {std::sqrt(0.5), std::sqrt(0.5)}},
    {"135 degrees", {0, 0}, {1, 0}, {2, 1}, -std::sqrt(0.5), {0.38268343236508978, 0.92387953251128674}},
    {"repeated point", {0, 0}, {4, 0}, {4, 0}, 0.0, {0, 1}},
    {"all three the same", {2, 2}, {2, 2}, {2, 2}, 0.0, {0, 0}},
    // In doubles (1,5)·(2,10) / (|(1,5)|·|(2,10)|) rounds to just above 1.
    {"fold back", {1, 5}, {0, 0}, {2, 10}, 1.0, {0, 0}},
};

class corner : public ::testing::TestWithParam<corner_case> {};

TEST_P(corner, cosine_and_smooth_normal)
{
    const corner_case& c = GetParam();
    const PathContour contour({c.before, c.at, c.after});
    const double cosine = contour.corner_cosine(1);
    EXPECT_NEAR(c.cosine, cosine, 1e-15);
    EXPECT_LE(cosine, 1.0);
    EXPECT_GE(cosine, -1.0);
    const PathPoint n = contour.smooth_normal(1);
    EXPECT_NEAR(c.smooth.x, n.x, 1e-12);
    EXPECT_NEAR(c.smooth.y, n.y, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(path_contour, corner, ::testing::ValuesIn(corner_cases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(path_contour, corner_queries_wrap_at_the_ends)
{
    // A square: every corner is a right angle, the first and last included.
    const PathContour square({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    for (std::ptrdiff_t i : {0, 3, 4, -1}) EXPECT_EQ(0.0, square.corner_cosine(i)) << "index " << i;
    // At point 0 the contour arrives from (0,4) going up and leaves to the right.
    const PathPoint n = square.smooth_normal(0);
    EXPECT_NEAR(-std::sqrt(0.5), n.x, 1e-15);
    EXPECT_NEAR(std::sqrt(0.5), n.y, 1e-15);
}

TEST(path_contour, smooth_normal_is_perpendicular_in_vertex_space)
{
    // Edges of equal length: the averaged direction is the chord from the
    // previous point to the next. Path y grows downward; vertex space negates it.
    const PathContour bend({{0, 0}, {3, 1}, {4, 4}});
    const PathPoint n = bend.smooth_normal(1);
    const double dx = 4 - 0, dy_vertex = -(4 - 0);
    EXPECT_NEAR(0.0, n.x * dx + n.y * dy_vertex, 1e-12);
    EXPECT_NEAR(1.0, std::hypot(n.x, n.y), 1e-12);
}

} // namespace
