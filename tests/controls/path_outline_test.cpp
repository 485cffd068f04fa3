/*
 * Draws figures into a GDI path on a memory DC and checks the contours that PathOutline reads
 * back. The tests share one order: BeginPath, drawing, EndPath, then building the outline from the
 * DC. A table drives the checks on splitting figures, and two further tests cover point
 * coordinates and the flattening of curves.
 */
#include "controls/path_outline.h"

#include "utility/scope_guard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using extrusion::PathOutline;

struct outline_case {
    const char* name;
    std::function<void(HDC)> draw;  // between BeginPath and EndPath
    // Expected number of points per contour, in path order; an empty list means no contour may
    // come out.
    std::vector<std::size_t> contour_sizes;
};

// Adds three points and leaves the figure open, so the caller decides whether CloseFigure follows.
// From (3, 5) the points are (3, 5), (13, 5) and (13, 15).
void triangle(HDC dc, int x, int y)
{
    ::MoveToEx(dc, x, y, nullptr);
    ::LineTo(dc, x + 10, y);
    ::LineTo(dc, x + 10, y + 10);
}

const outline_case outline_cases[] = {
    {"one closed figure", [](HDC dc) { triangle(dc, 0, 0); ::CloseFigure(dc); }, {3}},
    {"two closed figures in order",
     [](HDC dc) {
         triangle(dc, 0, 0);
         ::CloseFigure(dc);
         ::Rectangle(dc, 20, 20, 40, 30);
     },
     {3, 4}},
    {"an unclosed trailing figure is dropped",
     [](HDC dc) {
         triangle(dc, 0, 0);
         ::CloseFigure(dc);
         triangle(dc, 50, 50);
     },
     {3}},
    {"an unclosed figure alone gives nothing", [](HDC dc) { triangle(dc, 0, 0); }, {}},
    {"an unclosed figure ends where the next begins",
     [](HDC dc) {
         triangle(dc, 0, 0);
         // The MoveToEx in here starts a new figure and so ends the first, which still counts with
         // its 3 points. CloseFigure then closes the second alone.
         triangle(dc, 50, 50);
         ::CloseFigure(dc);
     },
     {3, 3}},
    {"nothing drawn", [](HDC) {}, {}},
};

class outline_from_path : public ::testing::TestWithParam<outline_case> {};

TEST_P(outline_from_path, splits_figures_at_closing_points)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, dc);
    // Set up right after the null check, because a failed ASSERT below returns from the test
    // early.
    utility::scope_guard delete_dc(::DeleteDC, dc);

    ASSERT_TRUE(::BeginPath(dc));
    GetParam().draw(dc);
    ASSERT_TRUE(::EndPath(dc));

    const PathOutline outline(dc);
    std::vector<std::size_t> sizes;
    for (const auto& contour : outline.contours) sizes.push_back(contour.size());
    EXPECT_EQ(GetParam().contour_sizes, sizes);
}

INSTANTIATE_TEST_SUITE_P(path_outline, outline_from_path, ::testing::ValuesIn(outline_cases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // spaces have to go.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST(path_outline, keeps_the_points_in_path_order)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, dc);
    utility::scope_guard delete_dc(::DeleteDC, dc);
    ASSERT_TRUE(::BeginPath(dc));
    triangle(dc, 3, 5);
    ::CloseFigure(dc);
    ASSERT_TRUE(::EndPath(dc));

    const PathOutline outline(dc);
    ASSERT_EQ(1u, outline.contours.size());
    const auto& points = outline.contours[0].points;
    ASSERT_EQ(3u, points.size());
    const double expected[3][2] = {{3, 5}, {13, 5}, {13, 15}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i][0], points[i].x) << i;
        EXPECT_EQ(expected[i][1], points[i].y) << i;
    }
}

TEST(path_outline, curves_are_flattened_into_line_points)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, dc);
    utility::scope_guard delete_dc(::DeleteDC, dc);
    ASSERT_TRUE(::BeginPath(dc));
    ASSERT_TRUE(::Ellipse(dc, 0, 0, 200, 100));
    ASSERT_TRUE(::EndPath(dc));

    const PathOutline outline(dc);
    ASSERT_EQ(1u, outline.contours.size());
    // An unflattened ellipse is 13 Bezier points; flattened it is many more,
    // all on the ellipse.
    const auto& points = outline.contours[0].points;
    EXPECT_GT(points.size(), 20u);
    for (const auto& p : points) {
        const double ex = (p.x - 100) / 100, ey = (p.y - 50) / 50;
        // The sum is 1 on the ellipse itself. A sum of 1.06 is about 3% too far out: 3 units along
        // x, 1.5 along y.
        EXPECT_NEAR(1.0, ex * ex + ey * ey, 0.06) << p.x << "," << p.y;
    }
}

} // namespace
