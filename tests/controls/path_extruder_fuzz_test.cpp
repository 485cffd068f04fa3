// Outlines no font would draw: degenerate, self-intersecting and extreme
// contours, random GDI paths, and random text. Whatever the input, the
// extruder must end, and give finite vertices, indices inside the vertex
// list, and the normals its contract names.
#include "controls/path_contour.h"
#include "controls/path_extruder.h"
#include "controls/path_outline.h"
#include "controls/text_mesh.h"

#include "support/d3d_device.h"
#include "support/fault_report.h"
#include "support/seeded_random.h"
#include "utility/com_ptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using extrusion::ExtruderVertex;
using extrusion::PathContour;
using extrusion::PathExtruder;
using extrusion::PathOutline;
using extrusion::PathPoint;
using test_support::fault_report;
using test_support::seeded_random;

namespace {

using contour_points = std::vector<PathPoint>;
using outline_points = std::vector<contour_points>;

// isfinite is false for NaN as well as for both infinities. broken_rule runs this over all
// vertices before it compares any of them, because a NaN would pass a range check such as v.u <
// 0.0 || v.u > 1.0, where both comparisons are false.
bool finite(const ExtruderVertex& v)
{
    for (double d : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
        if (!std::isfinite(d)) return false;
    return true;
}

// The unit direction from a to b, in the test's own overflow-free terms.
bool direction(const PathPoint& a, const PathPoint& b, double& dx, double& dy)
{
    dx = b.x - a.x;
    dy = b.y - a.y;
    // Two finite points can lie further apart than a double can hold: -1.7e308 to 1.7e308 gives
    // infinity. Halving before subtracting keeps the difference finite, and halving both
    // components keeps the direction. It is kept for this case because half of the smallest
    // denormal rounds to zero, which would lose a tiny edge.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        dx = b.x * 0.5 - a.x * 0.5;
        dy = b.y * 0.5 - a.y * 0.5;
    }
    // Dividing by the larger component first keeps the squares in range. (3e200, 4e200) becomes
    // (0.75, 1), whose length is 1.25, and so (0.6, 0.8); squaring the raw values would overflow.
    const double scale = std::max(std::fabs(dx), std::fabs(dy));
    // Both differences are zero when the points coincide. There is no direction then, and the
    // caller skips its perpendicularity rule.
    if (scale == 0.0) return false;
    dx /= scale, dy /= scale;
    const double length = std::sqrt(dx * dx + dy * dy);
    dx /= length, dy /= length;
    return true;
}

// Checks one extrusion; returns the first broken rule, or an empty text.
std::string broken_rule(const outline_points& outline, const PathExtruder& e, float depth)
{
    std::size_t points = 0;
    for (const auto& c : outline) {
        points += c.size();
        // Infinite input would make the later rules meaningless, so a shape maker that overflows
        // is reported as the test's own mistake and not as the extruder's.
        for (const PathPoint& p : c)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "the test made a point that is not finite";
    }
    if (points == 0) return e.vertices.empty() && e.indices.empty() ? "" : "an empty outline gave a mesh";

    if (e.indices.size() % 3 != 0) return "indices are not whole triangles";
    // This has to come before the wall checks, which use the indices as subscripts into the
    // vertices without testing them again.
    for (std::uint64_t i : e.indices)
        if (i >= e.vertices.size()) return "index " + std::to_string(i) + " past the vertices";
    for (std::size_t i = 0; i < e.vertices.size(); ++i)
        if (!finite(e.vertices[i])) return "vertex " + std::to_string(i) + " is not finite";
    // Two wall triangles are due for each outline point; caps may add none, as for a contour
    // without area. Returning here also keeps the unsigned subtraction below, which finds the
    // first wall triangle, from wrapping round.
    if (e.indices.size() / 3 < 2 * points) return "fewer triangles than the walls need";

    // The vertex list begins with one front vertex per outline point, in contour order. Flipping
    // the sign of y is exact in floating point, so the positions are compared without a tolerance.
    std::size_t k = 0;
    for (const auto& c : outline) {
        for (const PathPoint& p : c) {
            const ExtruderVertex& v = e.vertices[k++];
            if (v.x != p.x || v.y != -p.y || v.z != 0.0) return "front vertex " + std::to_string(k - 1) + " moved";
            if (v.u < 0.0 || v.u > 1.0 || v.v < 0.0 || v.v > 1.0)
                return "texture coordinates of front vertex " + std::to_string(k - 1) + " outside 0..1";
        }
    }

    // The walls: the last 2 triangles per point, contour by contour; each
    // quad starts at the front copy of its point with the leaving normal.
    std::size_t quad = e.indices.size() / 3 - 2 * points;
    // The quads follow the outline's own order, so quad runs on across contours. With contours of
    // 3 and 4 points and 20 triangles in all, the walls start at triangle 20 - 14 = 6 and those of
    // the second contour at 12.
    for (const auto& c : outline) {
        const PathContour contour(c);
        // m is signed to suit the contour's wrapping index: for the last point, contour[m + 1] is
        // the first one again, which gives the closing edge.
        for (std::ptrdiff_t m = 0; m < static_cast<std::ptrdiff_t>(c.size()); ++m, quad += 2) {
            const double cosine = contour.corner_cosine(m);
            // Written as a negated range so that a NaN cosine is caught too; cosine < -1.0 ||
            // cosine > 1.0 would let it through.
            if (!(cosine >= -1.0 && cosine <= 1.0)) return "corner cosine " + std::to_string(cosine);
            // The six indices of the quad's two triangles. A wall normal lies in the plane of the
            // outline and has length one, or zero where no direction could be had.
            for (std::size_t j = 0; j < 6; ++j) {
                const ExtruderVertex& w = e.vertices[e.indices[3 * quad + j]];
                const double length = std::hypot(w.nx, w.ny);
                if (w.nz != 0.0 || !(length == 0.0 || std::fabs(length - 1.0) < 1e-9))
                    return "wall normal of length " + std::to_string(length);
                // Compared exactly: a wall vertex must carry z of 0 or the depth itself, widened
                // to double, with no rounding in between.
                if (w.z != 0.0 && w.z != static_cast<double>(depth)) return "wall vertex off both caps";
            }
            // At a sharp corner the leaving normal is the edge's own: unit
            // length and perpendicular to it wherever the edge has a length.
            double dx = 0, dy = 0;
            // A smooth corner may share an averaged normal, so the edge's own direction says
            // nothing about it. At a repeated point, direction returns false and the zero normal
            // that passed above is accepted.
            if (cosine >= extrusion::sharp_corner_cosine && direction(contour[m], contour[m + 1], dx, dy)) {
                const ExtruderVertex& a = e.vertices[e.indices[3 * quad]];
                if (std::fabs(std::hypot(a.nx, a.ny) - 1.0) > 1e-9)
                    return "zero normal on the edge leaving point " + std::to_string(m);
                // Vertex space negates the path's y, so the edge (dx, dy) runs along (dx, -dy)
                // there, and this is its dot product with the normal. For a path edge (0.6, 0.8),
                // the normal (0.8, 0.6) gives 0.48 - 0.48 = 0.
                if (std::fabs(a.nx * dx - a.ny * dy) > 1e-9)
                    return "normal not perpendicular to the edge leaving point " + std::to_string(m);
            }
        }
    }
    return "";
}

// Coordinate ranges: the size of a shape and where it sits.
struct scale_case {
    const char* name;
    // The shape makers work in coordinates from -1 to 1, which become offset - size to offset +
    // size. That whole span has to be finite.
    double size;
    double offset;
};

// The extremes stay just inside a double's range of about 1.797e308. The last case runs from 1e307
// to 1.7e308, and in the "largest" case the coordinates are finite but the difference of two of
// them can overflow.
const scale_case scales[] = {
    {"unit", 1.0, 0.0},
    {"glyph", 2048.0, 0.0},
    {"tiny", 1e-300, 0.0},
    {"tiny_far_out", 1e-9, 1.0},
    {"small_far_out", 1.0, 1e15},
    {"huge", 1e150, 0.0},
    {"huger", 1e300, 0.0},
    {"largest", 1.7e308, 0.0},
    {"largest_off_centre", 8e307, 9e307},
};

// x and y have to stay within -1 to 1; beyond that the largest scales would give infinity, which
// broken_rule reports as the test's own error.
PathPoint at(const scale_case& s, double x, double y) { return {s.offset + s.size * x, s.offset + s.size * y}; }

// x drawn before y: argument order is not fixed, and the inputs must be.
PathPoint random_point(seeded_random& random, const scale_case& s)
{
    const double x = random.between(-1, 1);
    const double y = random.between(-1, 1);
    return at(s, x, y);
}

// The points are drawn independently, so from four points on the edges may cross. With n of 1 or 2
// the result is a contour with no area, which the extruder has to accept as well.
contour_points random_polygon(seeded_random& random, const scale_case& s, std::size_t n)
{
    contour_points c;
    for (std::size_t i = 0; i < n; ++i) c.push_back(random_point(random, s));
    return c;
}

// A simple (non-crossing) polygon of many points around a centre.
contour_points star(seeded_random& random, const scale_case& s, std::size_t n)
{
    contour_points c;
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < n; ++i) {
        // The angle grows strictly through one turn and the radius stays well above zero, so from
        // three points on the outline goes round the centre once without crossing itself, however
        // ragged it is.
        const double angle = 2 * pi * static_cast<double>(i) / static_cast<double>(n);
        const double radius = random.between(0.2, 1.0);
        c.push_back(at(s, radius * std::cos(angle), radius * std::sin(angle)));
    }
    return c;
}

contour_points collinear(seeded_random& random, const scale_case& s, std::size_t n)
{
    // Variables declared in one statement are initialised from left to right, so dx is drawn
    // before dy and the sequence of draws stays fixed, unlike with function arguments.
    const double dx = random.between(-1, 1), dy = random.between(-1, 1);
    contour_points c;
    for (std::size_t i = 0; i < n; ++i) {
        // t is not sorted, so the contour doubles back over itself along the line and encloses no
        // area.
        const double t = random.between(-1, 1);
        c.push_back(at(s, t * dx, t * dy));
    }
    return c;
}

contour_points all_equal(seeded_random& random, const scale_case& s, std::size_t n)
{
    // The point is drawn once and then copied n times; the number of draws does not depend on n.
    return contour_points(n, random_point(random, s));
}

// A square with a needle out of one edge and straight back.
contour_points spike(seeded_random& random, const scale_case& s, std::size_t)
{
    // With a reach of 1 the needle crosses the square from one edge to the opposite one. With 1e-6
    // the square is a speck and the needle, about a million times longer, sticks far out of it.
    // The point (0, -reach) comes both before and after the tip, so the needle's two sides
    // coincide.
    const double reach = random.one_in(2) ? 1.0 : 1e-6;
    const double tip = random.between(-1, 1);
    return {at(s, -reach, -reach), at(s, 0, -reach), at(s, tip, 1.0), at(s, 0, -reach), at(s, reach, -reach),
            at(s, reach, reach),   at(s, -reach, reach)};
}

// Integer points on a small grid, as GDI gives them: repeats and collinear runs.
contour_points lattice(seeded_random& random, const scale_case& s, std::size_t n)
{
    contour_points c;
    for (std::size_t i = 0; i < n; ++i) {
        // Each coordinate is one of 0, 0.25, 0.5, 0.75 and 1, which makes 25 different points. A
        // contour of more than 25 must therefore repeat some.
        const double x = static_cast<double>(random.below(5)) / 4;
        const double y = static_cast<double>(random.below(5)) / 4;
        c.push_back(at(s, x, y));
    }
    return c;
}

// A sliver: a long, nearly flat zig-zag.
contour_points sliver(seeded_random& random, const scale_case& s, std::size_t n)
{
    contour_points c;
    // How flat the zig-zag ends up depends on the scale. At unit scale both heights survive, but
    // around an offset of 1 a height of 1e-9 * 1e-12 is below a double's step and rounds away,
    // which leaves an exactly straight line.
    const double flat = random.one_in(2) ? 1e-12 : 1e-300;
    for (std::size_t i = 0; i < n; ++i)
        c.push_back(at(s, -1 + 2 * static_cast<double>(i) / static_cast<double>(n), (i % 2 ? flat : -flat)));
    return c;
}

using shape_maker = contour_points (*)(seeded_random&, const scale_case&, std::size_t);

struct shape_kind {
    const char* name;
    // Called with n from 1 to max_points. The spike and the overlapping squares ignore n and
    // return a fixed number of points.
    shape_maker make;
    std::size_t max_points;  // crossing shapes stay small: their combines grow with the square
    std::size_t max_contours;
};

const shape_kind shape_kinds[] = {
    {"random_polygon", random_polygon, 24, 4},
    {"star", star, 3000, 2},
    {"collinear", collinear, 40, 3},
    {"all_equal", all_equal, 40, 3},
    {"spike", spike, 7, 3},
    {"lattice", lattice, 60, 4},
    {"sliver", sliver, 200, 2},
    {"overlapping_squares", [](seeded_random& random, const scale_case& s, std::size_t) -> contour_points {
         // The centre stays within 0.5 of the origin and the half side is at most 0.5, so the
         // corners keep to the -1 to 1 that the scales need. Each square is simple by itself; the
         // crossings come from up to 60 of them lying over one another.
         const double x = random.between(-0.5, 0.5), y = random.between(-0.5, 0.5), r = random.between(0.01, 0.5);
         return {at(s, x - r, y - r), at(s, x + r, y - r), at(s, x + r, y + r), at(s, x - r, y + r)};
     },
     4, 60},
};

// Zero puts both caps in one plane, a negative depth puts the back on the other side of the front,
// and 3e38 is close to the largest float.
const float depths[] = {0.0f, 1.0f, -3.5f, 1e-30f, 3e38f, -3e38f};

std::string describe(const char* kind, const scale_case& s, std::uint32_t seed, int iteration, std::size_t contours,
                     std::size_t points, float depth)
{
    char text[256];
    // snprintf cuts the text off at the buffer's size and still terminates it, so a long
    // description loses its end but does no harm.
    std::snprintf(text, sizeof text, "%s at %s scale, seed 0x%x iteration %d: %zu contours, %zu points, depth %g", kind,
                  s.name, seed, iteration, contours, points, static_cast<double>(depth));
    return text;
}

// Every shape kind at every scale, a few random draws each, some with
// empty, one- and two-point contours mixed in.
TEST(path_extruder_fuzz, degenerate_and_extreme_outlines_give_a_sound_mesh)
{
    fault_report report;
    const std::uint32_t seed = 0x0e170001;
    // One generator feeds the whole test, so an input depends on all the draws before it. To
    // repeat an iteration, run from the start with the same seed; changing a table, or the number
    // of draws in a shape maker, changes the inputs that follow.
    seeded_random random(seed);
    int iteration = 0;
    for (const shape_kind& kind : shape_kinds) {
        for (const scale_case& s : scales) {
            // Eight kinds at nine scales with four draws each make 288 outlines. The iteration
            // number runs on across all three loops, so it identifies one outline.
            for (int draw = 0; draw < 4; ++draw, ++iteration) {
                outline_points outline;
                // Both counts start at 1, so the outline as a whole has at least one point even
                // when an empty contour is put in below.
                const std::size_t contours = 1 + random.below(static_cast<std::uint32_t>(kind.max_contours));
                for (std::size_t c = 0; c < contours; ++c) {
                    const std::size_t n = 1 + random.below(static_cast<std::uint32_t>(kind.max_points));
                    outline.push_back(kind.make(random, s, n));
                }
                if (random.one_in(4)) {
                    // The position is always in front of an existing contour. An empty or short
                    // contour therefore shifts the vertices and walls of those after it, which
                    // broken_rule finds by counting points in order.
                    const auto where = outline.begin() + random.below(static_cast<std::uint32_t>(outline.size()));
                    outline.insert(where, contour_points(random.below(3), at(s, 0.5, 0.5)));
                }
                const float depth = random.pick(depths);
                // Counted after the insertion, so that the description gives the sizes the
                // extruder really sees.
                std::size_t points = 0;
                for (const auto& c : outline) points += c.size();
                const std::string input = describe(kind.name, s, seed, iteration, outline.size(), points, depth);
                report.input("%s", input.c_str());

                PathOutline path_outline;
                for (const auto& c : outline) path_outline.contours.emplace_back(c);
                const PathExtruder e(path_outline, depth);
                const std::string broken = broken_rule(outline, e, depth);
                EXPECT_EQ("", broken) << input;
            }
        }
    }
}

// Contours that each run back and forth along a line through the origin:
// rounding leaves their points nearly, not exactly, collinear, and the
// edges of different contours cross at one point.
TEST(path_extruder_fuzz, nearly_collinear_contours_through_one_point_give_a_sound_mesh)
{
    fault_report report;
    const std::uint32_t seed = 0x0e170006;
    seeded_random random(seed);
    for (int iteration = 0; iteration < 300; ++iteration) {
        outline_points outline(1 + random.below(4));
        for (contour_points& c : outline) {
            const double dx = random.between(-1, 1);
            const double dy = random.between(-1, 1);
            const std::uint32_t n = 1 + random.below(40);
            for (std::uint32_t i = 0; i < n; ++i) {
                const double t = random.between(-1, 1);
                // The two products are rounded separately, which moves the point off the line by
                // about the last bit of each coordinate.
                c.push_back({t * dx, t * dy});
            }
        }
        report.input("rays through the origin, seed 0x%x iteration %d", seed, iteration);
        PathOutline path_outline;
        for (const auto& c : outline) path_outline.contours.emplace_back(c);
        const PathExtruder e(path_outline, 1.0f);
        EXPECT_EQ("", broken_rule(outline, e, 1.0f)) << report.text();
    }
}

// Twice the signed area of a triangle, with the points taken back to the
// scale's unit square first so that no product overflows or vanishes.
double twice_area(const scale_case& s, PathPoint a, PathPoint b, PathPoint c)
{
    // At a scale of 1e300 the products would reach about 1e600 and overflow, and at 1e-300 they
    // would vanish to zero. In unit terms the areas of all scales can be compared with the same
    // tolerance.
    auto unit = [&](PathPoint p) { return PathPoint{(p.x - s.offset) / s.size, (p.y - s.offset) / s.size}; };
    a = unit(a), b = unit(b), c = unit(c);
    // The cross product of two sides: (0,0), (1,0), (0,1) gives 1, twice the area of one half. The
    // sign tells which way round the points go.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A simple polygon's front cap is the polygon, whatever its scale: the
// tessellator must neither lose it nor clamp it.
TEST(path_extruder_fuzz, a_simple_outline_keeps_its_whole_cap_at_every_scale)
{
    fault_report report;
    const std::uint32_t seed = 0x0e170005;
    seeded_random random(seed);
    for (const scale_case& s : scales) {
        // Far out, the coordinates step by an eighth of the star's size, and
        // its rounded points cross each other: it is no longer simple.
        if (s.offset / s.size > 1e12) continue;
        report.input("star of 200 points at %s scale, seed 0x%x", s.name, seed);
        const contour_points points = star(random, s, 200);
        // A fan of triangles from the first point. The star is not convex, so some of them reach
        // outside it, but their signed areas cancel there. For a unit square the two triangles
        // give 1 + 1 = 2, halved to an area of 1.
        double expected = 0;
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            expected += twice_area(s, points[0], points[i], points[i + 1]);
        expected = std::fabs(expected) / 2;

        const PathExtruder e(PathOutline({PathContour(points)}), 1.0f);
        ASSERT_EQ("", broken_rule({points}, e, 1.0f)) << s.name;
        // What the walls leave is shared equally by the two caps, with the front cap first in the
        // list. If each cap has 198 triangles, the list holds 2 * 198 + 2 * 200 = 796, and (796 -
        // 400) / 2 gives 198 again.
        const std::size_t front = (e.indices.size() / 3 - 2 * points.size()) / 2;
        double area = 0;
        for (std::size_t t = 0; t < front; ++t) {
            // Negating y takes the vertex back to path space, where twice_area and the expected
            // area are worked out.
            auto corner = [&](std::size_t k) {
                const ExtruderVertex& v = e.vertices[e.indices[3 * t + k]];
                return PathPoint{v.x, -v.y};
            };
            // The absolute value is taken for each triangle, so overlapping or reversed ones add
            // to the sum and cannot cancel out. The sum then matches when the cap covers the
            // outline without gaps or overlaps.
            area += std::fabs(twice_area(s, corner(0), corner(1), corner(2))) / 2;
        }
        EXPECT_NEAR(expected, area, 1e-9 * expected) << s.name;
    }
}

// Hand-picked extremes that the random draws could miss.
TEST(path_extruder_fuzz, extreme_fixed_outlines_give_a_sound_mesh)
{
    // The largest finite double and the smallest positive one. Twice big overflows and half of
    // tiny rounds to zero, so neither leaves room for a careless step in between.
    const double big = 1.7976931348623157e308, tiny = 4.9406564584124654e-324;
    const struct {
        const char* name;
        outline_points outline;
    } cases[] = {
        {"opposite_extremes", {{{-big, -big}, {big, -big}, {big, big}, {-big, big}}}},
        {"extreme_triangle", {{{-big, 0}, {big, 0}, {0, big}}}},
        {"denormal_square", {{{0, 0}, {tiny, 0}, {tiny, tiny}, {0, tiny}}}},
        {"denormal_steps", {{{0, 0}, {tiny, 0}, {2 * tiny, tiny}, {tiny, 3 * tiny}}}},
        {"huge_and_tiny_contours", {{{-big, -big}, {big, -big}, {0, big}}, {{0, 0}, {tiny, 0}, {0, tiny}}}},
        {"one_point_at_the_limit", {{{big, -big}}}},
        {"two_points_across_the_range", {{{-big, -big}, {big, big}}}},
        {"needle_to_the_limit", {{{0, 0}, {1, 0}, {big, 0.5}, {1, 1}, {0, 1}}}},
        {"fold_back_in_place", {{{0, 0}, {4, 0}, {0, 0}, {4, 0}}}},
        {"thousands_of_equal_points", {contour_points(3000, {7, 7})}},
        {"a_long_line_back_and_forth", {[] {
             // GLU's time grows about as the cube of such a contour's length.
             contour_points line;
             // 7919 has no factor in common with 400, so the loop visits each value from 0 to 399
             // once, in the order 0, 319, 238, 157 and so on. y is exactly twice x, so the points
             // are exactly collinear and the contour keeps jumping back and forth.
             for (int i = 0; i < 400; ++i) line.push_back({(i * 7919) % 400 * 1.0, (i * 7919) % 400 * 2.0});
             return line;
         }()}},
    };
    fault_report report;
    for (const auto& c : cases) {
        for (float depth : {0.0f, 2.5f}) {
            report.input("%s, depth %g", c.name, static_cast<double>(depth));
            PathOutline outline;
            for (const auto& points : c.outline) outline.contours.emplace_back(points);
            const PathExtruder e(outline, depth);
            EXPECT_EQ("", broken_rule(c.outline, e, depth)) << c.name << " depth " << depth;
        }
    }
}

TEST(path_contour_fuzz, corner_cosines_and_normals_stay_finite_and_bounded)
{
    fault_report report;
    const std::uint32_t seed = 0x0e170002;
    seeded_random random(seed);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        const scale_case& s = random.pick(scales);
        const contour_points points = random_polygon(random, s, 1 + random.below(5));
        report.input("contour at %s scale, seed 0x%x iteration %d", s.name, seed, iteration);
        const PathContour contour(points);
        // Two steps beyond both ends, so that the wrapping of the index is exercised with extreme
        // points as well. For a contour of one point, all five indices reach that same point, and
        // so do its neighbours.
        for (std::ptrdiff_t i = -2; i < static_cast<std::ptrdiff_t>(points.size()) + 2; ++i) {
            const double cosine = contour.corner_cosine(i);
            ASSERT_TRUE(cosine >= -1.0 && cosine <= 1.0) << report.text() << " point " << i << " cosine " << cosine;
            const PathPoint n = contour.smooth_normal(i);
            const double length = std::hypot(n.x, n.y);
            // Zero is a legal answer where no averaged direction exists, as at repeated points or
            // where the contour folds straight back.
            ASSERT_TRUE(length == 0.0 || std::fabs(length - 1.0) < 1e-9)
                << report.text() << " point " << i << " normal length " << length;
        }
    }
    // A unit vector of anything finite is a unit vector, or zero for zero.
    const double big = 1.7976931348623157e308, tiny = 4.9406564584124654e-324;
    const std::pair<double, double> vectors[] = {{big, 0}, {big, big}, {-big, big}, {tiny, 0}, {tiny, tiny},
                                                 {1e200, 1e-200}, {1e-200, 1e-200}, {3, 4}};
    for (const auto& [x, y] : vectors) {
        // None of these vectors is zero, so each must come out with length one. For {big, big} a
        // plain x * x + y * y would be infinite, and for {tiny, tiny} it would be zero.
        const PathPoint u = extrusion::unit_vector(x, y);
        EXPECT_NEAR(1.0, std::hypot(u.x, u.y), 1e-12) << x << "," << y;
        // A component far below the other may vanish, but never flips.
        EXPECT_GE(std::copysign(1.0, x) * u.x, 0.0) << x << "," << y;
        // copysign supplies the sign of the input, so the product is negative only if the sign has
        // flipped. For {1e200, 1e-200} the true y would be about 1e-400, too small for a double,
        // and the zero that results passes.
        EXPECT_GE(std::copysign(1.0, y) * u.y, 0.0) << x << "," << y;
    }
    EXPECT_EQ(0.0, std::hypot(extrusion::unit_vector(0, 0).x, extrusion::unit_vector(0, 0).y));
}

// A memory DC with a TrueType font, for paths and text.
class font_dc {
public:
    // A positive height asks GDI for a cell height, a negative one for a character height, and
    // zero for a default size. Any of the handles may end up null; ready() tells whether all the
    // steps worked.
    explicit font_dc(int height)
    {
        dc = ::CreateCompatibleDC(nullptr);
        font = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, L"Verdana");
        if (dc && font) previous = ::SelectObject(dc, font);
    }
    ~font_dc()
    {
        // The order matters: a font must not be deleted while it is selected into a DC, so the
        // earlier font goes back in first and the DC is deleted last.
        if (previous) ::SelectObject(dc, previous);
        if (font) ::DeleteObject(font);
        if (dc) ::DeleteDC(dc);
    }
    // A copy would hold the same handles, and both destructors would then delete them.
    font_dc(const font_dc&) = delete;
    font_dc& operator=(const font_dc&) = delete;

    bool ready() const { return dc && font && previous; }

    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
};

// Random figures drawn into a GDI path: open and closed, lines, curves and
// arcs, points repeated, coordinates up to the range GDI keeps.
TEST(path_outline_fuzz, random_gdi_paths_give_closed_contours_that_extrude_soundly)
{
    font_dc canvas(16);
    ASSERT_TRUE(canvas.ready());
    fault_report report;
    const std::uint32_t seed = 0x0e170003;
    seeded_random random(seed);
    const int ranges[] = {4, 1000, 1 << 20, 1 << 26};
    std::size_t contours_seen = 0;
    for (int iteration = 0; iteration < 300; ++iteration) {
        const int range = random.pick(ranges);
        auto coordinate = [&] {
            // Gives -range to range - 1, so -4 to 3 for the smallest range. That one makes
            // repeated points and touching figures likely. For the largest, 2 * 2^26 still fits
            // the unsigned argument.
            return static_cast<int>(random.below(2u * static_cast<std::uint32_t>(range))) - range;
        };
        auto point = [&] {
            POINT p;
            p.x = coordinate();
            p.y = coordinate();
            return p;
        };
        ASSERT_TRUE(::BeginPath(canvas.dc));
        const int commands = 1 + static_cast<int>(random.below(24));
        // The results of the drawing calls are not checked. Some sequences make no closed figure,
        // or close one where nothing is open, and the test takes whatever path GDI has recorded.
        for (int k = 0; k < commands; ++k) {
            switch (random.below(6)) {
            case 0: {
                const POINT p = point();
                ::MoveToEx(canvas.dc, p.x, p.y, nullptr);
                break;
            }
            case 1: {
                const POINT p = point();
                ::LineTo(canvas.dc, p.x, p.y);
                break;
            }
            case 2: {
                POINT bezier[3];
                for (POINT& p : bezier) p = point();
                ::PolyBezierTo(canvas.dc, bezier, 3);
                break;
            }
            case 3: ::CloseFigure(canvas.dc); break;
            case 4: {
                const int x = coordinate(), y = coordinate();
                // Both sizes run from 0 to 63, so a rectangle may have no width or no height.
                const int width = static_cast<int>(random.below(64)), height = static_cast<int>(random.below(64));
                ::Rectangle(canvas.dc, x, y, x + width, y + height);
                break;
            }
            default: {
                POINT p;
                ::GetCurrentPositionEx(canvas.dc, &p);
                ::LineTo(canvas.dc, p.x, p.y);  // a repeated point
                break;
            }
            }
        }
        ASSERT_TRUE(::EndPath(canvas.dc));
        report.input("GDI path of %d commands within %d, seed 0x%x iteration %d", commands, range, seed, iteration);

        const PathOutline outline(canvas.dc);
        // The contours are copied back from the outline, so the mesh is judged against the points
        // read from GDI, after any curve has been turned into lines, and not against the drawing
        // commands.
        outline_points points;
        for (const PathContour& c : outline.contours) {
            ASSERT_FALSE(c.points.empty()) << report.text();
            points.push_back(c.points);
        }
        contours_seen += points.size();
        const PathExtruder e(outline, 1.0f);
        EXPECT_EQ("", broken_rule(points, e, 1.0f)) << report.text();
    }
    // Guards against passing on nothing: if no path gave a contour, broken_rule would have seen
    // empty outlines alone.
    EXPECT_GT(contours_seen, 0u) << "no path gave a closed figure";
}

// Random text in random font sizes, through the whole mesh build.
class text_mesh_fuzz : public ::testing::Test {
protected:
    void SetUp() override { d3d = std::make_unique<test_support::d3d_device>(); }
    void TearDown() override
    {
        // Googletest calls TearDown even when SetUp has thrown, and d3d is still null then.
        if (d3d) {
            EXPECT_EQ(0u, d3d->release());
        }
    }
    std::unique_ptr<test_support::d3d_device> d3d;
};

std::wstring random_text(seeded_random& random)
{
    // Ranges with and without glyphs in the fallback font, controls,
    // combining marks, lone and paired surrogates, non-characters.
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x20, 0x7E},     {0x01, 0x1F},     {0xA0, 0x17F},  {0x300, 0x36F},  {0x370, 0x4FF},
        {0x2000, 0x206F}, {0x4E00, 0x4E40}, {0xD800, 0xDFFF}, {0xE000, 0xE010}, {0xFFF0, 0xFFFF},
    };
    std::wstring text;
    const std::uint32_t length = random.below(32);
    for (std::uint32_t i = 0; i < length; ++i) {
        // The range is picked first, so a narrow one such as the last sixteen codes comes up as
        // often as a wide one.
        const auto& r = random.pick(ranges);
        // The + 1 makes the upper end inclusive: 0x7E - 0x20 + 1 = 95 values reach from 0x20 to
        // 0x7E. No range contains zero, so the text is not cut short when it is passed on as a
        // terminated string.
        text.push_back(static_cast<wchar_t>(r.first + random.below(r.second - r.first + 1)));
    }
    return text;
}

TEST_F(text_mesh_fuzz, random_text_gives_a_finite_mesh_or_a_failure)
{
    fault_report report;
    const std::uint32_t seed = 0x0e170004;
    seeded_random random(seed);
    const int heights[] = {0, 1, 2, -3, 14, -14, 72, -216};
    const float epsilons[] = {0.0f, 0.001f, -1.0f, 1e6f};
    const float text_depths[] = {0.0f, 1.0f, -54.0f, 1e6f};
    int built = 0;
    for (int iteration = 0; iteration < 25; ++iteration) {
        const int height = random.pick(heights);
        const float epsilon = random.pick(epsilons), depth = random.pick(text_depths);
        const std::wstring text = random_text(random);
        // The text is reported as character codes, since control characters and lone surrogates
        // would not print legibly.
        std::string codes;
        for (wchar_t ch : text) codes += std::to_string(static_cast<unsigned>(ch)) + " ";
        report.input("text mesh, seed 0x%x iteration %d: height %d epsilon %g depth %g text [%s]", seed, iteration,
                     height, static_cast<double>(epsilon), static_cast<double>(depth), codes.c_str());
        font_dc font(height);
        ASSERT_TRUE(font.ready());

        ID3DXMesh* raw = nullptr;
        const HRESULT hr = create_text_mesh(d3d->device, font.dc, text.c_str(), epsilon, depth, &raw);
        // Failing is a legitimate outcome, for example for text that leaves nothing to build. It
        // must then be E_FAIL, with the output pointer left null.
        if (FAILED(hr)) {
            EXPECT_EQ(nullptr, raw) << report.text();
            EXPECT_EQ(E_FAIL, hr) << report.text();
            continue;
        }
        ASSERT_NE(nullptr, raw) << report.text();
        // false takes over the reference that create_text_mesh handed out without adding another,
        // so the mesh is released at the end of the iteration, before TearDown expects the device
        // to be free.
        ID3DXMeshPtr mesh(raw, false);
        const DWORD count = mesh->GetNumVertices();
        void* data = nullptr;
        ASSERT_EQ(S_OK, mesh->LockVertexBuffer(D3DLOCK_READONLY, &data)) << report.text();
        const auto* vertices = static_cast<const float*>(data);
        bool all_finite = true;
        // A vertex is nine 32-bit words. The colour is skipped because its bits are no float:
        // opaque white, 0xFFFFFFFF, would read as NaN.
        for (DWORD i = 0; i < count * 9; ++i)
            if (i % 9 != 6 && !std::isfinite(vertices[i])) all_finite = false;  // word 6 is the colour
        EXPECT_EQ(S_OK, mesh->UnlockVertexBuffer());
        EXPECT_TRUE(all_finite) << report.text();

        ASSERT_EQ(S_OK, mesh->LockIndexBuffer(D3DLOCK_READONLY, &data)) << report.text();
        const auto* indices = static_cast<const std::uint32_t*>(data);
        bool inside = true;
        // The result is gathered in a flag, so the buffer is unlocked before anything is reported,
        // and a bad mesh gives one message instead of one for each index.
        for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i) inside = inside && indices[i] < count;
        EXPECT_EQ(S_OK, mesh->UnlockIndexBuffer());
        EXPECT_TRUE(inside) << report.text();
        ++built;
    }
    // Since failures are accepted above, this keeps the test from passing when all 25 texts fail.
    EXPECT_GT(built, 0) << "no text gave a mesh";
}

} // namespace
