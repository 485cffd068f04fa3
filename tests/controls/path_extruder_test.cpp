#include "controls/path_extruder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using extrusion::ExtruderVertex;
using extrusion::PathContour;
using extrusion::PathExtruder;
using extrusion::PathOutline;
using extrusion::PathPoint;

using contour_points = std::vector<PathPoint>;

// All hand-made contours run (0,0) -> (+x,0) -> (+x,+y): clockwise on the
// screen, where path y grows downward.
contour_points square(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// A square of 4 whose top edge bends up at its middle, making a corner of
// the given angle there; the square's own corners stay sharp.
contour_points bent_square(double degrees)
{
    const double d = 2.0 / std::tan(degrees * std::acos(-1.0) / 360.0);
    return {{0, 0}, {2, -d}, {4, 0}, {4, 4}, {0, 4}};
}

double bend_height(double degrees) { return 2.0 / std::tan(degrees * std::acos(-1.0) / 360.0); }

// Expected sizes. With P outline points, C combined vertices, T front
// triangles and S sharp corners: cap vertices 2 (P + C); wall vertices
// 2 P + 2 S (a pair per point, a second pair at a sharp corner); triangles
// 2 T for the caps and 2 P for the walls.
struct shape_case {
    const char* name;
    std::vector<contour_points> contours;
    std::size_t combined;
    std::size_t front_triangles;
    std::size_t wall_vertices;
    std::size_t vertices;
    std::size_t triangles;
    double front_area;
    std::size_t zero_wall_normals;
    std::vector<PathPoint> covered;    // path-space points inside the front cap
    std::vector<PathPoint> uncovered;  // path-space points in a hole or outside
};

const shape_case shape_cases[] = {
    // P 4, C 0, T 2, S 4.
    {"square", {square(0, 0, 4)}, 0, 2, 16, 24, 12, 16.0, 0, {{1.1, 2.3}}, {{5, 2}}},
    // Odd winding leaves the inner square a hole. P 8, C 0, T 8, S 8.
    {"square_with_square_hole", {square(0, 0, 6), square(2, 2, 2)}, 0, 8, 32, 48, 32, 32.0, 0, {{1.1, 2.3}, {5.3, 3.7}},
     {{3.1, 2.9}}},
    // The overlap is a hole; the edges cross at (4,2) and (2,4), which GLU
    // combines. P 8, C 2, T 8 (two L-shaped hexagons), S 8.
    {"two_overlapping_squares", {square(0, 0, 4), square(2, 2, 4)}, 2, 8, 32, 52, 32, 24.0, 0,
     {{1.1, 2.3}, {5.3, 3.7}}, {{3.1, 2.9}}},
    // cos 135 degrees lies just above -0.7071068: sharp. P 5, C 0, T 3, S 5.
    {"corner_of_135_degrees", {bent_square(135)}, 0, 3, 20, 30, 16, 16.0 + 2 * bend_height(135), 0,
     {{2.1, 0.5}, {2.1, -0.3}}, {{5, 2}}},
    // 136 degrees is smooth: one pair there. S 4.
    {"corner_of_136_degrees", {bent_square(136)}, 0, 3, 18, 28, 16, 16.0 + 2 * bend_height(136), 0,
     {{2.1, 0.5}, {2.1, -0.3}}, {{5, 2}}},
    // GLU merges the repeated point through combine. P 5, C 1, T 2, S 5
    // (the zero-length edge gives cosine 0 at both its ends); that edge's
    // wall pairs have zero normals.
    {"repeated_point", {{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}}, 1, 2, 20, 32, 14, 16.0, 4, {{1.1, 2.3}}, {{5, 2}}},
    // No area, so no cap triangles; both points fold back (cosine 1, sharp).
    // P 2, C 0, T 0, S 2.
    {"zero_height", {{{0, 0}, {4, 0}}}, 0, 0, 8, 12, 4, 0.0, 0, {}, {{2, 0}}},
    // A single point: both edges have no length. P 1, C 0, T 0, S 1.
    {"single_point", {{{3, 3}}}, 0, 0, 4, 6, 2, 0.0, 4, {}, {}},
};

void PrintTo(const shape_case& c, std::ostream* os) { *os << c.name; }

struct vec2 {
    double x, y;
};

double cross(vec2 a, vec2 b, vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool inside(vec2 p, vec2 a, vec2 b, vec2 c)
{
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

vec2 xy(const ExtruderVertex& v) { return {v.x, v.y}; }

bool finite(const ExtruderVertex& v)
{
    for (double d : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
        if (!std::isfinite(d)) return false;
    return true;
}

class extruded_shape : public ::testing::TestWithParam<std::tuple<shape_case, float>> {
protected:
    const shape_case& shape() const { return std::get<0>(GetParam()); }
    float depth() const { return std::get<1>(GetParam()); }
    PathOutline outline() const
    {
        PathOutline o;
        for (const auto& c : shape().contours) o.contours.emplace_back(c);
        return o;
    }
    std::size_t point_count() const
    {
        std::size_t p = 0;
        for (const auto& c : shape().contours) p += c.size();
        return p;
    }
};

TEST_P(extruded_shape, has_the_counts_of_the_rules_at_any_depth)
{
    const PathExtruder e(outline(), depth());
    const std::size_t p = point_count();
    EXPECT_EQ(shape().vertices, e.vertices.size());
    EXPECT_EQ(shape().triangles * 3, e.indices.size());
    EXPECT_EQ(shape().wall_vertices, e.vertices.size() - 2 * (p + shape().combined));
    EXPECT_EQ(shape().front_triangles * 2 + p * 2, e.indices.size() / 3);
    for (std::uint64_t i : e.indices) EXPECT_LT(i, e.vertices.size());
    for (const auto& v : e.vertices) EXPECT_TRUE(finite(v));
}

TEST_P(extruded_shape, front_cap_follows_the_outline_with_bounded_texture_coordinates)
{
    const PathExtruder e(outline(), depth());
    ASSERT_EQ(shape().vertices, e.vertices.size());
    double min_x = 1e300, max_x = -1e300, min_y = 1e300, max_y = -1e300;
    for (const auto& c : shape().contours)
        for (const auto& p : c) {
            min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, -p.y), max_y = std::max(max_y, -p.y);
        }
    auto expected_u = [&](double x) { return max_x > min_x ? (x - min_x) / (max_x - min_x) : 0.0; };
    auto expected_v = [&](double y) { return 1.0 - (max_y > min_y ? (y - min_y) / (max_y - min_y) : 0.0); };

    std::size_t k = 0;
    for (const auto& c : shape().contours)
        for (const auto& p : c) {
            const ExtruderVertex& v = e.vertices[k++];
            EXPECT_EQ(p.x, v.x);
            EXPECT_EQ(-p.y, v.y);
            EXPECT_EQ(0.0, v.z);
            EXPECT_EQ(0.0, v.nx);
            EXPECT_EQ(0.0, v.ny);
            EXPECT_EQ(1.0, v.nz);
            EXPECT_DOUBLE_EQ(expected_u(v.x), v.u);
            EXPECT_DOUBLE_EQ(expected_v(v.y), v.v);
        }
    // Combined vertices lie in the cap with u, v weighted from their
    // neighbours; u, v are affine in position, so the weights reproduce them.
    for (std::size_t i = 0; i < shape().combined; ++i) {
        const ExtruderVertex& v = e.vertices[k + i];
        EXPECT_EQ(0.0, v.z);
        EXPECT_EQ(1.0, v.nz);
        EXPECT_NEAR(expected_u(v.x), v.u, 1e-6) << "combined " << i;
        EXPECT_NEAR(expected_v(v.y), v.v, 1e-6) << "combined " << i;
    }
}

TEST_P(extruded_shape, front_triangles_cover_the_filled_area_only)
{
    const PathExtruder e(outline(), depth());
    ASSERT_EQ(shape().vertices, e.vertices.size());
    const std::size_t n = point_count() + shape().combined;
    const std::size_t t = shape().front_triangles;
    double area = 0;
    int positive = 0, negative = 0;
    for (std::size_t i = 0; i < t; ++i) {
        const auto a = e.indices[3 * i], b = e.indices[3 * i + 1], c = e.indices[3 * i + 2];
        ASSERT_LT(a, n);
        ASSERT_LT(b, n);
        ASSERT_LT(c, n);
        const double signed_area = cross(xy(e.vertices[a]), xy(e.vertices[b]), xy(e.vertices[c])) / 2;
        area += std::fabs(signed_area);
        (signed_area > 0 ? positive : negative) += 1;
    }
    EXPECT_NEAR(shape().front_area, area, 1e-9);
    EXPECT_TRUE(positive == 0 || negative == 0) << "front triangles wound both ways";

    auto covered = [&](PathPoint p) {
        for (std::size_t i = 0; i < t; ++i) {
            const auto& a = e.vertices[e.indices[3 * i]];
            const auto& b = e.vertices[e.indices[3 * i + 1]];
            const auto& c = e.vertices[e.indices[3 * i + 2]];
            if (inside({p.x, -p.y}, xy(a), xy(b), xy(c))) return true;
        }
        return false;
    };
    for (PathPoint p : shape().covered) EXPECT_TRUE(covered(p)) << p.x << "," << p.y;
    for (PathPoint p : shape().uncovered) EXPECT_FALSE(covered(p)) << p.x << "," << p.y;
}

TEST_P(extruded_shape, back_cap_is_the_front_shifted_by_depth_with_opposite_winding)
{
    const PathExtruder e(outline(), depth());
    ASSERT_EQ(shape().vertices, e.vertices.size());
    const std::size_t n = point_count() + shape().combined;
    for (std::size_t i = 0; i < n; ++i) {
        const ExtruderVertex& front = e.vertices[i];
        const ExtruderVertex& back = e.vertices[n + i];
        EXPECT_EQ(front.x, back.x);
        EXPECT_EQ(front.y, back.y);
        EXPECT_EQ(front.z + depth(), back.z);
        EXPECT_EQ(front.nx, back.nx);
        EXPECT_EQ(front.ny, back.ny);
        EXPECT_EQ(-front.nz, back.nz);
        EXPECT_EQ(front.u, back.u);
        EXPECT_EQ(front.v, back.v);
    }
    const std::size_t t = shape().front_triangles;
    for (std::size_t i = 0; i < t; ++i) {
        const std::size_t f = 3 * i, b = 3 * (t + i);
        EXPECT_EQ(e.indices[f] + n, e.indices[b]);
        EXPECT_EQ(e.indices[f + 2] + n, e.indices[b + 1]);
        EXPECT_EQ(e.indices[f + 1] + n, e.indices[b + 2]);
    }
}

// Each point m opens a wall quad of two triangles (A, B, C) and (C, B, D):
// A and B at p[m] on the front and back, C and D at p[m + 1], the last
// point's quad running back to the first point.
TEST_P(extruded_shape, walls_join_consecutive_points_and_close_each_contour)
{
    const PathExtruder e(outline(), depth());
    ASSERT_EQ(shape().vertices, e.vertices.size());
    const std::size_t n = point_count() + shape().combined;
    std::size_t triangle = 2 * shape().front_triangles;
    std::size_t zero_normals = 0;
    for (const auto& points : shape().contours) {
        const PathContour contour(points);
        const auto k = static_cast<std::ptrdiff_t>(contour.size());
        for (std::ptrdiff_t m = 0; m < k; ++m, triangle += 2) {
            const auto* first = &e.indices[3 * triangle];
            const auto* second = first + 3;
            EXPECT_EQ(first[2], second[0]);
            EXPECT_EQ(first[1], second[1]);
            const ExtruderVertex& a = e.vertices[first[0]];
            const ExtruderVertex& b = e.vertices[first[1]];
            const ExtruderVertex& c = e.vertices[first[2]];
            const ExtruderVertex& d = e.vertices[second[2]];
            for (auto index : {first[0], first[1], first[2], second[2]}) EXPECT_GE(index, 2 * n);

            const PathPoint from = contour[m], to = contour[m + 1];
            EXPECT_EQ(from.x, a.x);
            EXPECT_EQ(-from.y, a.y);
            EXPECT_EQ(0.0, a.z);
            EXPECT_EQ(from.x, b.x);
            EXPECT_EQ(-from.y, b.y);
            EXPECT_EQ(depth(), b.z);
            EXPECT_EQ(to.x, c.x);
            EXPECT_EQ(-to.y, c.y);
            EXPECT_EQ(0.0, c.z);
            EXPECT_EQ(to.x, d.x);
            EXPECT_EQ(-to.y, d.y);
            EXPECT_EQ(depth(), d.z);

            // Front and back of one point share the normal, which lies in
            // the plane and is unit length or zero.
            for (auto pair : {std::make_pair(&a, &b), std::make_pair(&c, &d)}) {
                EXPECT_EQ(pair.first->nx, pair.second->nx);
                EXPECT_EQ(pair.first->ny, pair.second->ny);
                EXPECT_EQ(0.0, pair.first->nz);
                EXPECT_EQ(0.0, pair.second->nz);
                const double length = std::hypot(pair.first->nx, pair.first->ny);
                EXPECT_TRUE(length == 0.0 || std::fabs(length - 1.0) < 1e-12) << length;
            }
            // Between two sharp corners the wall is flat: one normal,
            // perpendicular to the edge in vertex space.
            const bool sharp_from = contour.corner_cosine(m) >= -0.7071068;
            const bool sharp_to = contour.corner_cosine(m + 1) >= -0.7071068;
            if (sharp_from && sharp_to) {
                EXPECT_EQ(a.nx, c.nx);
                EXPECT_EQ(a.ny, c.ny);
                EXPECT_NEAR(0.0, a.nx * (to.x - from.x) + a.ny * -(to.y - from.y), 1e-12);
            }
        }
    }
    for (std::size_t i = 2 * n; i < e.vertices.size(); ++i)
        if (e.vertices[i].nx == 0.0 && e.vertices[i].ny == 0.0) ++zero_normals;
    EXPECT_EQ(shape().zero_wall_normals, zero_normals);
    EXPECT_EQ(e.indices.size(), 3 * triangle);
}

std::string shape_name(const ::testing::TestParamInfo<std::tuple<shape_case, float>>& info)
{
    const float depth = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + (depth == 0 ? "_depth_0" : "_depth_2_5");
}

INSTANTIATE_TEST_SUITE_P(path_extruder, extruded_shape,
                         ::testing::Combine(::testing::ValuesIn(shape_cases), ::testing::Values(0.0f, 2.5f)),
                         shape_name);

const ExtruderVertex* find_wall_vertex(const PathExtruder& e, std::size_t first_wall, double x, double y)
{
    for (std::size_t i = first_wall; i < e.vertices.size(); ++i)
        if (e.vertices[i].x == x && e.vertices[i].y == y && e.vertices[i].z == 0.0) return &e.vertices[i];
    return nullptr;
}

TEST(path_extruder, crossing_edges_give_combined_vertices_with_twins_but_no_walls)
{
    PathOutline outline({PathContour(square(0, 0, 4)), PathContour(square(2, 2, 4))});
    const PathExtruder e(outline, 1.0f);
    ASSERT_EQ(52u, e.vertices.size());
    const std::size_t n = 10;
    std::vector<std::pair<double, double>> combined;
    for (std::size_t i = 8; i < n; ++i) combined.emplace_back(e.vertices[i].x, e.vertices[i].y);
    std::sort(combined.begin(), combined.end());
    const std::vector<std::pair<double, double>> crossings = {{2, -4}, {4, -2}};
    EXPECT_EQ(crossings, combined);
    for (const auto& [x, y] : crossings) {
        EXPECT_EQ(nullptr, find_wall_vertex(e, 2 * n, x, y)) << x << "," << y;
        bool twin = false;
        for (std::size_t i = n; i < 2 * n; ++i)
            twin = twin || (e.vertices[i].x == x && e.vertices[i].y == y && e.vertices[i].z == 1.0);
        EXPECT_TRUE(twin) << x << "," << y;
    }
}

TEST(path_extruder, a_smooth_point_shares_one_averaged_normal_and_a_sharp_one_has_two)
{
    for (double degrees : {135.0, 136.0}) {
        SCOPED_TRACE(degrees);
        const PathExtruder e(PathOutline({PathContour(bent_square(degrees))}), 1.0f);
        const double d = bend_height(degrees);
        const std::size_t first_wall = 10;  // P 5, no combined vertices
        std::vector<const ExtruderVertex*> at_bend;
        for (std::size_t i = first_wall; i < e.vertices.size(); ++i)
            if (e.vertices[i].x == 2 && e.vertices[i].y == d && e.vertices[i].z == 0.0) at_bend.push_back(&e.vertices[i]);
        const double edge = std::hypot(2.0, d);
        if (degrees == 135.0) {
            // The edges (0,0)->(2,-d) and (2,-d)->(4,0) in path space: their
            // (dy, dx) normals point up and outwards in vertex space.
            ASSERT_EQ(2u, at_bend.size());
            EXPECT_NEAR(-d / edge, at_bend[0]->nx, 1e-12);
            EXPECT_NEAR(2 / edge, at_bend[0]->ny, 1e-12);
            EXPECT_NEAR(d / edge, at_bend[1]->nx, 1e-12);
            EXPECT_NEAR(2 / edge, at_bend[1]->ny, 1e-12);
        } else {
            ASSERT_EQ(1u, at_bend.size());
            EXPECT_NEAR(0.0, at_bend[0]->nx, 1e-12);
            EXPECT_NEAR(1.0, at_bend[0]->ny, 1e-12);
        }
    }
}

TEST(path_extruder, an_outline_without_points_gives_nothing)
{
    const PathExtruder none(PathOutline{}, 1.0f);
    EXPECT_TRUE(none.vertices.empty());
    EXPECT_TRUE(none.indices.empty());
    const PathExtruder empty_contour(PathOutline({PathContour()}), 1.0f);
    EXPECT_TRUE(empty_contour.vertices.empty());
    EXPECT_TRUE(empty_contour.indices.empty());
}

} // namespace
