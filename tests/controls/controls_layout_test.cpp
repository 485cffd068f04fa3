/*
 * Checks the layout arithmetic of a fading control panel and title bar: measurements, fade, strip
 * and quad geometry, texture coordinates, hit tests, dragging, volume and DPI scaling. In most
 * tests a layout and image sizes go through measure() with a window size and opacity, and the
 * resulting metrics feed the function under test. Expected values are worked out for a 640 x 480
 * window unless a row gives another size. Geometry counts y upwards from the window's bottom edge,
 * while pointer positions count it downwards from the top, so the expected numbers change
 * direction between the geometry and the hit tests.
 */
#include "controls/controls_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace controls;

// With the default images this width gives a thumb travel of 495 pixels: 640 less the right column
// 28, the track start 98 and the thumb width 19. Many expected x values below depend on it, so
// changing it means reworking those tables.
constexpr int W = 640;
constexpr int H = 480;

// Metrics depend on the window size and the opacity as well as the tables, so a test needs a new
// call for each fade state it looks at; metrics taken at one opacity do not follow a later change.
metrics frame(float opacity, int width = W, int height = H)
{
    return measure(default_layout, default_images, width, height, opacity);
}

// The thumb's window rectangle as the last frame would have left it.
RECT thumb_at(const metrics& m, float position_percent)
{
    // Goes through the vertices rather than straight from the quad, because thumb_rect() reads the
    // corners back from placed vertices. It must be given the same metrics as the hit test that
    // uses the result, or thumb and panel would stand at different fade positions.
    strip_vertex v[4] = {};
    place(thumb_quad(default_layout, m, position_percent), v);
    return thumb_rect(v, m.height);
}

// The panel picture holds twelve states stacked vertically, so a 480 pixel image gives a 40 pixel
// panel. Fading moves the two bands in opposite directions: at opacity 0.5 the panel is 20 pixels
// down (negative) and the title bar 8 pixels up (positive). Travel depends on the width but not on
// the fade.
TEST(controls_metrics, derive_offsets_and_travel_from_the_images_and_the_fade)
{
    struct {
        float opacity;
        int width;
        float panel_offset, title_offset, travel;
    } cases[] = {
        {1.0f, 640, 0.0f, 0.0f, 495.0f},
        {0.0f, 640, -40.0f, 16.0f, 495.0f},
        {0.5f, 640, -20.0f, 8.0f, 495.0f},
        {1.0f, 1024, 0.0f, 0.0f, 879.0f},
    };
    for (const auto& c : cases) {
        // EXPECT failures do not stop the loop, and the assertion text alone does not say which
        // row was running; the trace adds the row's inputs to the message.
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << " width " << c.width);
        const metrics m = frame(c.opacity, c.width);
        EXPECT_FLOAT_EQ(40.0f, m.panel_height);
        EXPECT_FLOAT_EQ(16.0f, m.title_height);
        EXPECT_FLOAT_EQ(94.0f, m.left_column);
        EXPECT_FLOAT_EQ(28.0f, m.right_column);
        EXPECT_FLOAT_EQ(98.0f, m.track_start);
        EXPECT_FLOAT_EQ(c.panel_offset, m.panel_offset);
        EXPECT_FLOAT_EQ(c.title_offset, m.title_offset);
        EXPECT_FLOAT_EQ(c.travel, m.thumb_travel);
    }

    // The sizes come from the images as loaded, not from constants.
    images larger = default_images;
    // 600 / 12 gives a 50 pixel panel, and at opacity 0 both bands are displaced by their full new
    // heights. The thumb is 6 pixels wider, so the travel drops from 495 to 489.
    larger.panel.height = 600;
    larger.title_bar.height = 20;
    larger.thumb.width = 25;
    const metrics m = measure(default_layout, larger, 640, 480, 0.0f);
    EXPECT_FLOAT_EQ(50.0f, m.panel_height);
    EXPECT_FLOAT_EQ(-50.0f, m.panel_offset);
    EXPECT_FLOAT_EQ(20.0f, m.title_offset);
    EXPECT_FLOAT_EQ(489.0f, m.thumb_travel);
}

// The edge rows fix both comparisons. With a 40 pixel panel, y 440 does not count and 441 does;
// with a 16 pixel title bar, 16 does not count and 15 does. The test takes image sizes rather than
// metrics, so the zones that call the bands up keep their full height while the bands are hidden.
TEST(controls_fade, bands_are_wanted_strictly_inside_the_bottom_and_top_bands)
{
    struct {
        int y;
        bool dragging;
        bool wanted;
    } cases[] = {
        {H - 40, false, false}, {H - 39, false, true}, {H - 1, false, true},
        {16, false, false},     {15, false, true},     {0, false, true},
        {240, false, false},    {-1, false, false},    // -1: no pointer over the window
        {240, true, true},      {-1, true, true},      // a position drag keeps them shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " dragging " << c.dragging);
        EXPECT_EQ(c.wanted, bands_wanted(default_images, H, c.y, c.dragging));
    }
}

// Ten steps of 0.1f do not add up to exactly 1 in binary floating point. The intermediate frames
// are therefore compared with a tolerance, while the two end states are compared exactly: a
// remainder there would leave the bands slightly displaced or slightly tinted at rest.
TEST(controls_fade, rises_and_falls_in_ten_frames_to_exactly_one_and_zero)
{
    float opacity = 0.0f;
    // Starts from the hidden offset of -40, so the first pass through the loop already has a frame
    // to compare with. Each 0.1 of opacity moves the 40 pixel panel by 4.
    float previous_offset = frame(opacity).panel_offset;
    for (int step = 1; step <= 10; ++step) {
        SCOPED_TRACE(testing::Message() << "rising frame " << step);
        opacity = fade(opacity, true);
        if (step < 10) {
            EXPECT_NEAR(step * 0.1f, opacity, 1e-6f);
            EXPECT_LT(opacity, 1.0f);
        }
        const float offset = frame(opacity).panel_offset;
        EXPECT_NEAR(4.0f, offset - previous_offset, 1e-4f); // slides up 4 pixels a frame
        previous_offset = offset;
    }
    // The tenth float step lands just above 1; the clamp makes it exact.
    EXPECT_EQ(1.0f, opacity);
    // A further frame in the same direction must leave the end value alone, since the fade can go
    // on being called once the bands are fully shown.
    EXPECT_EQ(1.0f, fade(opacity, true));

    for (int step = 1; step <= 10; ++step) {
        SCOPED_TRACE(testing::Message() << "falling frame " << step);
        opacity = fade(opacity, false);
        if (step < 10) {
            // Nine steps down must still leave something above zero; otherwise the clamp would
            // have cut the fade short by a frame.
            EXPECT_GT(opacity, 0.0f);
        }
    }
    EXPECT_EQ(0.0f, opacity);
    EXPECT_EQ(0.0f, fade(opacity, false));
}

// Alpha is the opacity times 255 with the fraction dropped, after capping the opacity at 0.9. So
// 0.5 gives 127.5, stored as 0x7F, and 0.9 gives 229.5, stored as 0xE5; 0.95 and 1.0 stay at that
// value. The colour bits remain white even at zero alpha.
TEST(controls_fade, tint_is_white_with_alpha_capped_at_ninety_percent)
{
    struct {
        float opacity;
        DWORD colour;
    } cases[] = {
        {0.0f, 0x00FFFFFFu}, {0.1f, 0x19FFFFFFu}, {0.5f, 0x7FFFFFFFu},
        {0.9f, 0xE5FFFFFFu}, {0.95f, 0xE5FFFFFFu}, {1.0f, 0xE5FFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity);
        EXPECT_EQ(c.colour, fade_colour(c.opacity));
    }
}

// What a frame may leave out: strips whose tint has no alpha, and a caption
// wholly above the window.
TEST(controls_fade, only_strips_with_some_alpha_and_a_caption_below_the_top_edge_show)
{
    const struct {
        float opacity;
        bool visible;
    } bands[] = {{0.0f, false}, {0.003f, false}, {0.004f, true}, {0.1f, true}, {1.0f, true}};
    // The limit lies where the truncated alpha first becomes 1: 0.003 x 255 is 0.765 and drops to
    // 0, while 0.004 x 255 is 1.02 and leaves 1. Visibility thus agrees with the tint and not
    // merely with opacity being above zero.
    for (const auto& c : bands) EXPECT_EQ(c.visible, bands_visible(c.opacity)) << "opacity " << c.opacity;

    const struct {
        // Measured upwards from the window's centre, so the top edge is at half the height. The
        // same 240 that lies on the edge of a 480 pixel window is half a pixel inside one of 481,
        // whose edge is at 240.5.
        float lowest;
        int height;
        bool reaches;
    } captions[] = {
        {242.0f, 480, false},  // ridden out with the title bar
        {240.0f, 480, false},  // on the top edge
        {239.5f, 480, true},   // half a pixel in
        {226.0f, 480, true},   // with the bar shown
        {240.0f, 481, true},
    };
    for (const auto& c : captions)
        EXPECT_EQ(c.reaches, reaches_below_top_edge(c.lowest, c.height)) << c.lowest << " in " << c.height;
}

// Strips have four x columns: the outer pieces keep a fixed width and the middle one takes up the
// rest of the window. Fading changes only bottom and top. The hidden rows equal the shown ones
// moved by -40 for the panel and track and by +16 for the title bar.
TEST(controls_geometry, strips_lie_where_the_window_and_fade_put_them)
{
    struct {
        const char* name;
        columns actual;
        columns expected;
    } shown[] = {
        {"panel", panel_columns(frame(1.0f)), {{0, 94, 612, 640}, 0, 40}},
        {"track", track_columns(default_layout, frame(1.0f)), {{94, 98, 608, 612}, 17, 23}},
        {"title bar", title_bar_columns(default_layout, frame(1.0f)), {{0, 12, 610, 640}, 464, 480}},
        // Hidden: the panel lies just below the window, the title bar just above it.
        {"hidden panel", panel_columns(frame(0.0f)), {{0, 94, 612, 640}, -40, 0}},
        {"hidden track", track_columns(default_layout, frame(0.0f)), {{94, 98, 608, 612}, -23, -17}},
        {"hidden title bar", title_bar_columns(default_layout, frame(0.0f)), {{0, 12, 610, 640}, 480, 496}},
    };
    for (const auto& c : shown) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c.expected.x[i], c.actual.x[i]) << "x" << i;
        EXPECT_FLOAT_EQ(c.expected.bottom, c.actual.bottom);
        EXPECT_FLOAT_EQ(c.expected.top, c.actual.top);
    }

    // The volume marker climbs 28 pixels from silent to full, from bottom 1 to bottom 29, and
    // moves with the panel when hidden. A position of -1 percent is not clamped: it puts the thumb
    // 4.95 pixels left of the track start, at 98 - 4.95 = 93.05.
    const metrics m = frame(1.0f);
    struct {
        const char* name;
        quad actual;
        quad expected;
    } quads[] = {
        // At 0 % and 100 % the thumb spans exactly the track between its caps.
        {"thumb at 0 %", thumb_quad(default_layout, m, 0.0f), {98, 117, 12, 25}},
        {"thumb at 100 %", thumb_quad(default_layout, m, 100.0f), {593, 612, 12, 25}},
        {"thumb without media", thumb_quad(default_layout, m, -1.0f), {93.05f, 112.05f, 12, 25}},
        {"drag thumb at 0", drag_thumb_quad(default_layout, m, 0), {98, 117, 12, 25}},
        {"drag thumb at the end", drag_thumb_quad(default_layout, m, 495), {593, 612, 12, 25}},
        {"silent marker", volume_marker_quad(default_layout, m, 0.0f), {621, 636, 1, 7}},
        {"full marker", volume_marker_quad(default_layout, m, 1.0f), {621, 636, 29, 35}},
        {"hidden full marker", volume_marker_quad(default_layout, frame(0.0f), 1.0f), {621, 636, -11, -5}},
    };
    for (const auto& c : quads) {
        SCOPED_TRACE(c.name);
        // The x values come from a percentage of the travel and carry rounding error, so they get
        // an absolute tolerance; bottom and top need only the usual float comparison.
        EXPECT_NEAR(c.expected.left, c.actual.left, 1e-3f);
        EXPECT_NEAR(c.expected.right, c.actual.right, 1e-3f);
        EXPECT_FLOAT_EQ(c.expected.bottom, c.actual.bottom);
        EXPECT_FLOAT_EQ(c.expected.top, c.actual.top);
    }
}

// This order is what a triangle strip needs: each further x adds a bottom and a top vertex that
// share an edge with the previous pair. Swapping the two would turn the triangles' winding round.
TEST(controls_geometry, vertices_go_bottom_top_along_each_x_and_keep_their_colour)
{
    strip_vertex strip[8];
    // The 9s are markers that place() must overwrite in x, y and z. Colour and texture coordinates
    // get other values, which must survive, because position, tint and mapping are set by separate
    // calls on the same vertices.
    for (auto& v : strip) v = {9.0f, 9.0f, 9.0f, 0x12345678u, 0.25f, 0.75f};
    place(columns{{1, 2, 3, 4}, 10, 20}, strip);
    const float strip_xy[8][2] = {{1, 10}, {1, 20}, {2, 10}, {2, 20}, {3, 10}, {3, 20}, {4, 10}, {4, 20}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "strip vertex " << i);
        EXPECT_EQ(strip_xy[i][0], strip[i].x);
        EXPECT_EQ(strip_xy[i][1], strip[i].y);
        EXPECT_EQ(0.0f, strip[i].z);
        EXPECT_EQ(0x12345678u, strip[i].diffuse);
        EXPECT_EQ(0.25f, strip[i].u);
    }

    strip_vertex corners[4];
    // Same markers as for the strip, to show that the four-corner overload writes and spares the
    // same fields.
    for (auto& v : corners) v = {9.0f, 9.0f, 9.0f, 0x12345678u, 0.25f, 0.75f};
    place(quad{5, 6, 30, 40}, corners);
    const float quad_xy[4][2] = {{5, 30}, {5, 40}, {6, 30}, {6, 40}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "quad vertex " << i);
        EXPECT_EQ(quad_xy[i][0], corners[i].x);
        EXPECT_EQ(quad_xy[i][1], corners[i].y);
        EXPECT_EQ(0.0f, corners[i].z);
        EXPECT_EQ(0x12345678u, corners[i].diffuse);
        EXPECT_EQ(0.75f, corners[i].v);
    }
}

// Texture v runs downwards through the image, so a picture's bottom edge has the larger v. Picture
// n covers v from n/12 to (n+1)/12. The inner u values are the fixed column widths divided by the
// image width, which keeps the outer pieces unstretched at any window size.
TEST(controls_geometry, texture_coordinates_select_the_picture_and_the_columns)
{
    const metrics m = frame(1.0f);
    // The panel picture is chosen by v alone, in steps of the float 1/12.
    struct {
        int hover_id;
        float v_bottom, v_top;
    } pictures[] = {
        {0, 0.083333336f, 0.0f},
        {6, 0.58333337f, 0.5f},
        {11, 1.0f, 0.9166667f},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(testing::Message() << "hover " << c.hover_id);
        const column_map p = panel_map(m, c.hover_id);
        // Compared exactly, so the way the value is computed matters. Seven times the float 1/12
        // rounds to 0.58333337, whereas dividing 7 by 12 in float gives the next value below and
        // would fail here.
        EXPECT_EQ(c.v_bottom, p.v_bottom);
        EXPECT_EQ(c.v_top, p.v_top);
    }

    struct {
        const char* name;
        column_map actual;
        float u1, u2;
    } maps[] = {
        {"panel", panel_map(m, 0), 94.0f / 130.0f, 1.0f - 28.0f / 130.0f},
        {"track", track_map(default_layout, m), 4.0f / 190.0f, 1.0f - 4.0f / 190.0f},
        {"title bar", title_bar_map(default_layout, m), 12.0f / 60.0f, 1.0f - 30.0f / 60.0f},
    };
    for (const auto& c : maps) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0.0f, c.actual.u[0]);
        EXPECT_FLOAT_EQ(c.u1, c.actual.u[1]);
        EXPECT_FLOAT_EQ(c.u2, c.actual.u[2]);
        EXPECT_EQ(1.0f, c.actual.u[3]);
    }
    EXPECT_EQ(1.0f, track_map(default_layout, m).v_bottom);
    EXPECT_EQ(0.0f, title_bar_map(default_layout, m).v_top);

    // Bottom vertices take the larger v; u pairs with the x columns.
    strip_vertex strip[8] = {};
    map(panel_map(m, 6), strip);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        // Two vertices share each column, so i / 2 picks the column and an even i is the bottom
        // vertex.
        EXPECT_EQ(panel_map(m, 6).u[i / 2], strip[i].u);
        EXPECT_EQ(i % 2 == 0 ? 0.58333337f : 0.5f, strip[i].v);
    }
    strip_vertex corners[4] = {};
    map_whole_image(corners);
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(uv[i][0], corners[i].u) << "vertex " << i;
        EXPECT_EQ(uv[i][1], corners[i].v) << "vertex " << i;
    }
}

// Spots are half open: left and top edges belong to them, right and bottom edges do not, so
// neighbours share no pixel. Minimise covers x 612 to 620 and maximise begins at 621.
// Right-anchored spots hold negative offsets that are added to the window width, so -28 becomes
// 612 at width 640 and 272 at width 300.
TEST(controls_hit, title_spots_include_left_and_top_edges_and_anchor_right)
{
    struct {
        int width;
        float opacity;
        int x, y;
        int spot;
    } cases[] = {
        {640, 1.0f, 0, 0, system_menu_spot},   {640, 1.0f, 15, 15, system_menu_spot},
        {640, 1.0f, 16, 0, no_spot},           {640, 1.0f, 0, 16, no_spot},
        {640, 1.0f, 611, 0, no_spot},          {640, 1.0f, 612, 0, minimise_spot},
        {640, 1.0f, 620, 8, minimise_spot},    {640, 1.0f, 621, 0, maximise_spot},
        {640, 1.0f, 630, 0, close_spot},       {640, 1.0f, 639, 8, close_spot},
        {640, 1.0f, 639, 9, no_spot},          {640, 1.0f, 640, 0, no_spot},
        // Spots follow the right edge of a window of another width.
        {300, 1.0f, 272, 0, minimise_spot},    {300, 1.0f, 281, 4, maximise_spot},
        {300, 1.0f, 290, 4, close_spot},       {300, 1.0f, 612, 0, no_spot},
        // Half faded: the bar is 8 pixels up, so its spots are too.
        {640, 0.5f, 0, 7, system_menu_spot},   {640, 0.5f, 0, 8, no_spot},
        {640, 0.5f, 612, 0, minimise_spot},    {640, 0.5f, 612, 1, no_spot},
        // Hidden: nothing inside the window is a spot.
        {640, 0.0f, 0, 0, no_spot},            {640, 0.0f, 639, 0, no_spot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " opacity " << c.opacity << " at "
                                        << c.x << "," << c.y);
        EXPECT_EQ(c.spot, title_hit(default_layout, frame(c.opacity, c.width), c.x, c.y));
    }

    // Only anchor 2 measures from the right; any other value from the left.
    layout left_anchored = default_layout;
    // The spot is given anchor 1 and a left edge of 100. Were the window width added to it as for
    // a right-anchored spot, it would answer at x 740 instead, which the second check rules out.
    left_anchored.title_spots[1] = {100, 0, 110, 9, system_menu_spot, 1};
    EXPECT_EQ(system_menu_spot, title_hit(left_anchored, frame(1.0f), 100, 0));
    EXPECT_EQ(no_spot, title_hit(left_anchored, frame(1.0f), 740, 0));
}

TEST(controls_hit, buttons_hit_strictly_inside_their_circles)
{
    const metrics shown = frame(1.0f);
    // Button centres are stored relative to the panel's top left corner, so the rows below add
    // this to y. It holds for a fully shown panel only.
    const int top = H - 40; // the panel's top edge in window space
    struct {
        int x, y;
        int id;
    } cases[] = {
        {14, top + 13, play_button},         {31, top + 13, play_pause_button},
        {48, top + 13, stop_button},         {65, top + 13, previous_button},
        {82, top + 13, next_button},         {14, top + 30, sleep_button},
        {31, top + 30, full_screen_button},  {48, top + 30, asterisk_button},
        {65, top + 30, list_button},         {82, top + 30, eject_button},
        // Distance squared 53 and 49 are inside radius 7.5 (56.25), 58 and 64 are not.
        {14 + 7, top + 13 + 2, play_button}, {14, top + 13 - 7, play_button},
        {14 + 7, top + 13 + 3, no_control},  {14 - 8, top + 13, no_control},
        // Between two buttons of a row, and the corner where the empty records sit.
        {22, top + 13, no_control},          {0, top, no_control},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        EXPECT_EQ(c.id, button_hit(default_layout, shown, c.x, c.y));
    }

    // With an integer radius a point can lie exactly on the circle: not a hit.
    layout round = default_layout;
    // The default radius of 7.5 squares to 56.25, which no integer distance squared can equal, so
    // the boundary cannot be tested with it. With 5, the offsets (3, 4) and (5, 0) both give
    // exactly 25, while (4, 2) gives 20 and lies inside.
    round.buttons[1].radius = 5.0f;
    struct {
        int dx, dy;
        int id;
    } circle[] = {
        {3, 4, no_control}, {-4, 3, no_control}, {5, 0, no_control}, {0, -5, no_control},
        {4, 2, play_button}, {0, 4, play_button},
    };
    for (const auto& c : circle) {
        SCOPED_TRACE(testing::Message() << "offset " << c.dx << "," << c.dy);
        EXPECT_EQ(c.id, button_hit(round, shown, 14 + c.dx, top + 13 + c.dy));
    }

    // A pointer far outside the window (during a capture) is no hit and no overflow.
    EXPECT_EQ(no_control, button_hit(default_layout, shown, -32768, 32767));
    // For the play button this point is 32753 pixels away in x and 33221 in y. The squares add up
    // to 2176393850, more than a signed 32-bit integer can hold, so the distance has to be
    // computed in a wider or floating type.
    EXPECT_EQ(no_control, button_hit(default_layout, shown, 32767, -32768));
}

// Scans the whole window instead of sample points, since a single claimed pixel at opacity 0 would
// make an invisible control react to the pointer. The thumb rectangle must come from the hidden
// metrics too; it then lies at y 495 to 508, below the window.
TEST(controls_hit, hidden_bands_claim_no_point_of_the_window)
{
    const metrics hidden = frame(0.0f);
    const RECT thumb = thumb_at(hidden, 50.0f);
    int claimed = 0, highlighted = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (on_controls(default_layout, hidden, thumb, x, y)) ++claimed;
            if (hover_hit(default_layout, hidden, thumb, x, y) != no_control) ++highlighted;
        }
    }
    EXPECT_EQ(0, claimed);
    EXPECT_EQ(0, highlighted);

    // Shown, the same scan finds the bands: the top and bottom rows are claimed.
    const metrics shown = frame(1.0f);
    const RECT shown_thumb = thumb_at(shown, 50.0f);
    EXPECT_TRUE(on_controls(default_layout, shown, shown_thumb, 0, 0));
    EXPECT_TRUE(on_controls(default_layout, shown, shown_thumb, 300, H - 1));
    // The middle of the picture belongs to neither band even when both are fully shown.
    EXPECT_FALSE(on_controls(default_layout, shown, shown_thumb, 300, 240));
}

TEST(controls_hit, slider_areas_include_their_left_and_top_edges_only)
{
    using area_test = bool (*)(const metrics&, int, int);
    // Both functions have the same signature, so one table can drive them through a pointer. The
    // track area takes the full panel height and not just the 6 pixel strip that is drawn; the
    // volume area begins 8 pixels below the panel's top and ends 5 above its bottom. Both follow
    // the fade: at 0.5 their tops move down by 20.
    const area_test track = in_track_area, volume = in_volume_area;
    struct {
        const char* area;
        area_test inside_area;
        float opacity;
        int x, y;
        bool inside;
    } cases[] = {
        {"track", track, 1.0f, 94, 440, true},     {"track", track, 1.0f, 93, 440, false},
        {"track", track, 1.0f, 611, 479, true},    {"track", track, 1.0f, 612, 479, false},
        {"track", track, 1.0f, 94, 439, false},    {"track", track, 1.0f, 94, 480, false},
        {"track", track, 0.5f, 94, 459, false},    {"track", track, 0.5f, 94, 460, true},
        {"volume", volume, 1.0f, 615, 448, true},  {"volume", volume, 1.0f, 614, 448, false},
        {"volume", volume, 1.0f, 639, 474, true},  {"volume", volume, 1.0f, 640, 474, false},
        {"volume", volume, 1.0f, 615, 447, false}, {"volume", volume, 1.0f, 615, 475, false},
        {"volume", volume, 0.5f, 615, 467, false}, {"volume", volume, 0.5f, 615, 468, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area << " opacity " << c.opacity << " at " << c.x << ","
                                        << c.y);
        EXPECT_EQ(c.inside, c.inside_area(frame(c.opacity), c.x, c.y));
    }
}

// Vertices count y from the bottom, so the rectangle's top comes from the upper corners and top
// ends up less than bottom, as a RECT test expects.
TEST(controls_hit, thumb_rectangle_is_truncated_normalised_and_half_open)
{
    // Fractional corners truncate towards zero, also below the window's bottom.
    strip_vertex thumb[4] = {};
    // Corners are truncated before they are subtracted from the height: 9.5 becomes 9 and gives
    // 471, while subtracting first would give 470. -3.5 becomes -3 and gives 483; rounding down
    // would give 484.
    place(quad{10.7f, 29.7f, -3.5f, 9.5f}, thumb);
    const RECT r = thumb_rect(thumb, H);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(29, r.right);
    EXPECT_EQ(H - 9, r.top);
    EXPECT_EQ(H + 3, r.bottom);

    // Truncation turns the horizontal extent into 345 up to but not including 364, so x 363 is the
    // last column that hits.
    const RECT shown = thumb_at(frame(1.0f), 50.0f); // x 345.5..364.5, y 455..468
    struct {
        int x, y;
        bool inside;
    } cases[] = {
        {345, 455, true}, {363, 467, true}, {344, 460, false},
        {364, 460, false}, {350, 454, false}, {350, 468, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        EXPECT_EQ(c.inside, in_thumb(shown, c.x, c.y));
    }
}

// The thumb yields no_control because it has no hover picture of its own, yet it still ends the
// search: over the volume area it suppresses the volume highlight. Testing the volume area first
// would change the fifth row.
TEST(controls_hit, hover_prefers_buttons_then_the_thumb_then_the_volume_area)
{
    const metrics m = frame(1.0f);
    const RECT thumb = thumb_at(m, 50.0f);
    // A thumb reaching into the volume area shows how the two rank.
    const RECT over_volume = {600, 440, 640, 480};
    struct {
        const char* name;
        RECT thumb;
        int x, y;
        int id;
    } cases[] = {
        {"button", thumb, 48, 453, stop_button},
        {"thumb", thumb, 350, 460, no_control},
        {"track beside the thumb", thumb, 200, 460, no_control},
        {"volume", thumb, 620, 460, volume_area},
        {"thumb over the volume area", over_volume, 620, 460, no_control},
        {"nowhere", thumb, 300, 200, no_control},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.id, hover_hit(default_layout, m, c.thumb, c.x, c.y));
    }
}

TEST(controls_drag, offset_clamps_to_the_travel_and_gives_the_percentage)
{
    // The offset is the pointer's x less the drag origin of 107, which is the track start 98 plus
    // half the thumb width, rounded down. Pointer 206 therefore gives 99, and 99 of 495 is 20
    // percent.
    const metrics m = frame(1.0f); // travel 495
    struct {
        int pointer_x;
        int offset;
        float percent;
    } cases[] = {
        {0, 0, 0.0f},           {107, 0, 0.0f},          {206, 99, 20.0f},
        {602, 495, 100.0f},     {1000, 495, 100.0f},     {-500, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer x " << c.pointer_x);
        const int d = clamp_drag(drag_offset_at(m, c.pointer_x), m);
        EXPECT_EQ(c.offset, d);
        EXPECT_FLOAT_EQ(c.percent, drag_percent(d, m));
    }

    // A window too narrow for any travel seeks to the start instead of dividing by zero.
    for (int width : {145, 100}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const metrics narrow = frame(1.0f, width);
        const int d = clamp_drag(drag_offset_at(narrow, 300), narrow);
        EXPECT_EQ(0, d);
        EXPECT_EQ(0.0f, drag_percent(d, narrow));
    }
}

// Volume is 1 - (depth - 8) / 25, where 8 is the top of the volume area and 25 its width. Depth 20
// gives 1 - 12 / 25 = 0.52. The result may leave the range 0 to 1, as at depths 0 and 40;
// audio_volume() does the limiting.
TEST(controls_volume, pointer_depth_below_the_panel_top_sets_the_volume)
{
    struct {
        float opacity;
        int below_top;
        float volume;
        long put_volume;
    } cases[] = {
        {1.0f, 8, 1.0f, 0},        {1.0f, 20, 0.52f, -567},   {1.0f, 21, 0.48f, -637},
        {1.0f, 33, 0.0f, -10000},  {1.0f, 0, 1.32f, 0},       {1.0f, 40, -0.28f, -10000},
        {0.5f, 8, 1.0f, 0},        {0.5f, 20, 0.52f, -567},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << ", " << c.below_top << " below");
        const metrics m = frame(c.opacity);
        // Panel height plus offset is the part of the panel still in view, 20 pixels at opacity
        // 0.5. Measuring from there makes the same depth give the same volume during a fade.
        const int top = H - static_cast<int>(m.panel_height + m.panel_offset);
        EXPECT_EQ(c.below_top, below_panel_top(m, top + c.below_top));
        const float v = pointer_volume(m, top + c.below_top);
        EXPECT_FLOAT_EQ(c.volume, v);
        EXPECT_EQ(c.put_volume, audio_volume(v));
    }
}

// The result is 2000 x log10(volume) with the fraction dropped, held between -10000 and 0. Half
// volume gives -602.06 and so -602; 0.000001 would give -12000 and stops at the floor. Zero and
// negative volumes have no finite logarithm and take the floor as well.
TEST(controls_volume, linear_volume_maps_to_clamped_hundredths_of_a_decibel)
{
    struct {
        float volume;
        float clamped;
        long put_volume;
    } cases[] = {
        {1.0f, 1.0f, 0},          {2.0f, 1.0f, 0},          {0.5f, 0.5f, -602},
        {0.1f, 0.1f, -2000},      {0.000001f, 0.000001f, -10000},
        {0.0f, 0.0f, -10000},     {-1.0f, 0.0f, -10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume);
        EXPECT_EQ(c.clamped, clamp_volume(c.volume));
        EXPECT_EQ(c.put_volume, audio_volume(c.volume));
    }
}

// Translations are relative to the window's centre, so half the window size appears in both axes.
// A shown caption sits with its top at the window's top edge: 240 - 14 = 226. Hiding the title bar
// adds its 16 pixels and gives 242, wholly above the edge at 240.
TEST(controls_transform, caption_rides_with_the_title_bar_and_centres_on_the_window)
{
    struct {
        int width, height;
        float opacity;
        int caption_width, caption_height;
        float x, y;
    } cases[] = {
        {640, 480, 1.0f, 200, 14, -100.0f, 226.0f},
        {640, 480, 0.0f, 200, 14, -100.0f, 242.0f},
        {640, 481, 1.0f, 201, 14, -100.5f, 226.5f}, // odd sizes keep their half pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " opacity " << c.opacity);
        const metrics m = frame(c.opacity, c.width, c.height);
        const offset t = caption_translation(m, c.caption_width, c.caption_height);
        EXPECT_FLOAT_EQ(c.x, t.x);
        EXPECT_FLOAT_EQ(c.y, t.y);
        // Moves the bottom left origin used by the strips to the centred origin used for drawing;
        // it depends on the window size alone and ignores the fade.
        const offset origin = layout_origin(m);
        EXPECT_FLOAT_EQ(c.width * -0.5f, origin.x);
        EXPECT_FLOAT_EQ(c.height * -0.5f, origin.y);
    }
}

} // namespace

namespace {

// Compares field by field, so a spot that has the right place but the wrong id or anchor still
// fails.
bool same_spots(const hot_spot& a, const hot_spot& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.id == b.id
           && a.anchor == b.anchor;
}

// Scale 1 must reproduce the inputs exactly, because the other tests' expected numbers are those
// of the unscaled tables. Comparing the raw bytes covers all members without listing them.
TEST(controls_scale, one_keeps_the_table_and_the_images_as_they_are)
{
    const layout t = scale_layout(default_layout, 1.0f);
    EXPECT_EQ(0, std::memcmp(&default_layout, &t, sizeof(layout)));
    const images i = scale_images(default_images, 1.0f);
    EXPECT_EQ(0, std::memcmp(&default_images, &i, sizeof(images)));
}

TEST(controls_scale, lengths_scale_and_places_land_on_the_scaled_pictures_pixels)
{
    struct scale_case {
        float scale;
        hot_spot minimise;
        hot_spot system_menu;
        round_button play, next, eject;
        float left_width, right_width, thumb_base, volume_range;
        int drag_origin, volume_width, volume_top, volume_bottom;
        images sizes;
    };
    const scale_case cases[] = {
        {1.5f, {-42, 0, -29, 14, minimise_spot, anchor_right}, {0, 0, 24, 24, system_menu_spot, 0},
         {21, 20, 11.25f, play_button}, {123, 20, 11.25f, next_button}, {123, 45, 11.25f, eject_button},
         141.0f, 36.0f, 18.0f, 42.0f, 161, 38, 12, 8,
         {{195, 720}, {285, 9}, {29, 20}, {23, 9}, {90, 24}}},
        {2.0f, {-56, 0, -38, 18, minimise_spot, anchor_right}, {0, 0, 32, 32, system_menu_spot, 0},
         // A pixel's centre falls between two scaled pixels: the right and lower one.
         {29, 27, 15.0f, play_button}, {165, 27, 15.0f, next_button}, {165, 61, 15.0f, eject_button},
         188.0f, 48.0f, 24.0f, 56.0f, 214, 50, 16, 10,
         {{260, 960}, {380, 12}, {38, 26}, {30, 12}, {120, 32}}},
        {1.25f, {-35, 0, -24, 11, minimise_spot, anchor_right}, {0, 0, 20, 20, system_menu_spot, 0},
         {18, 16, 9.375f, play_button}, {103, 16, 9.375f, next_button}, {103, 38, 9.375f, eject_button},
         117.5f, 30.0f, 15.0f, 35.0f, 134, 31, 10, 6,
         {{163, 600}, {238, 8}, {24, 16}, {19, 8}, {75, 20}}},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        const layout t = scale_layout(default_layout, c.scale);
        EXPECT_TRUE(same_spots(c.minimise, t.title_spots[2]));
        EXPECT_TRUE(same_spots(c.system_menu, t.title_spots[1]));
        // The spots still meet edge to edge.
        EXPECT_EQ(t.title_spots[2].right, t.title_spots[3].left);
        // This holds because each edge is scaled on its own and equal edges round alike. Rounding
        // widths instead would part them: at 1.5, a left edge of -42 plus a width of 13.5 rounded
        // to 14 ends at -28, while the neighbour starts at -29.
        EXPECT_EQ(t.title_spots[3].right, t.title_spots[4].left);
        // A right edge of 0 scales to 0, so the close spot reaches the window's right edge at any
        // scale.
        EXPECT_EQ(0, t.title_spots[4].right);
        for (const round_button* expected : {&c.play, &c.next, &c.eject}) {
            // The play and next records sit at the index equal to their id, but eject's record is
            // at index 10, so its id cannot serve as the index.
            const round_button& b = t.buttons[expected->id == eject_button ? 10 : expected->id];
            EXPECT_EQ(expected->id, b.id);
            EXPECT_EQ(expected->x, b.x) << b.id;
            EXPECT_EQ(expected->y, b.y) << b.id;
            EXPECT_FLOAT_EQ(expected->radius, b.radius) << b.id;
        }
        EXPECT_FLOAT_EQ(c.left_width, t.panel_left_width);
        EXPECT_FLOAT_EQ(c.right_width, t.panel_right_width);
        EXPECT_FLOAT_EQ(c.thumb_base, t.thumb_base);
        EXPECT_FLOAT_EQ(c.volume_range, t.volume_range);
        EXPECT_EQ(c.drag_origin, t.drag_origin);
        EXPECT_EQ(c.volume_width, t.volume_area_width);
        EXPECT_EQ(c.volume_top, t.volume_area_top);
        EXPECT_EQ(c.volume_bottom, t.volume_area_bottom);
        const images i = scale_images(default_images, c.scale);
        EXPECT_EQ(0, std::memcmp(&c.sizes, &i, sizeof(images)));
    }
}

// At 144 DPI the panel is 60 pixels high in a 960 x 720 window, and every
// hit test answers at the scaled places.
TEST(controls_scale, hit_tests_answer_at_the_scaled_places)
{
    const float s = 1.5f;
    const layout t = scale_layout(default_layout, s);
    // Both inputs must be scaled by the same factor. With a scaled layout and unscaled images, the
    // button centres would no longer match the panel height they are measured in.
    const metrics m = measure(t, scale_images(default_images, s), 960, 720, 1.0f);
    EXPECT_FLOAT_EQ(60.0f, m.panel_height);
    EXPECT_FLOAT_EQ(24.0f, m.title_height);
    const int top = 720 - 60;
    struct point_case {
        const char* name;
        int x, y;
        int button;
        int spot;
        bool track;
        bool volume;
    };
    // Each row is put to all four hit tests, so it also shows that the other areas do not claim
    // the point. Edges follow from the scaled table: the volume column starts at 960 - 38 = 922
    // and its last row is 60 - 8 - 1 = 51 below the panel's top. The scaled button radius is
    // 11.25, so 11 pixels hit and 12 miss.
    const point_case cases[] = {
        {"play", 21, top + 20, play_button, no_spot, false, false},
        {"play/pause", 47, top + 20, play_pause_button, no_spot, false, false},
        {"stop", 72, top + 20, stop_button, no_spot, false, false},
        {"previous", 98, top + 20, previous_button, no_spot, false, false},
        {"next", 123, top + 20, next_button, no_spot, false, false},
        {"full screen", 47, top + 45, full_screen_button, no_spot, false, false},
        {"eject at its rim", 123 + 11, top + 45, eject_button, no_spot, false, false},
        {"beyond the eject rim", 123 + 12, top + 45, no_control, no_spot, false, false},
        {"next's 96-DPI place", 82, top + 13, no_control, no_spot, false, false},
        {"the track's first pixel", 141, top, no_control, no_spot, true, false},
        {"left of the track", 140, top + 30, no_control, no_spot, false, false},
        {"the track's last pixel", 917, top + 59, no_control, no_spot, true, false},
        {"the volume column", 922, top + 12, no_control, no_spot, false, true},
        {"above the volume column", 922, top + 11, no_control, no_spot, false, false},
        {"the volume column's last row", 959, top + 51, no_control, no_spot, false, true},
        {"the system menu", 23, 23, no_control, system_menu_spot, false, false},
        {"minimise", 918, 0, no_control, minimise_spot, false, false},
        {"maximise", 931, 13, no_control, maximise_spot, false, false},
        {"close", 959, 13, no_control, close_spot, false, false},
        {"below the close spot", 959, 14, no_control, no_spot, false, false},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button, button_hit(t, m, c.x, c.y));
        EXPECT_EQ(c.spot, title_hit(t, m, c.x, c.y));
        EXPECT_EQ(c.track, in_track_area(m, c.x, c.y));
        EXPECT_EQ(c.volume, in_volume_area(m, c.x, c.y));
    }
    // The volume runs over the column's width from its top.
    EXPECT_FLOAT_EQ(1.0f, pointer_volume(m, top + 12));
    // The column's top is 12 and its width 38, so 31 pixels down gives 1 - 19 / 38 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, pointer_volume(m, top + 31));
    EXPECT_FLOAT_EQ(0.0f, pointer_volume(m, top + 50));
    // A drag seeks from the scaled thumb's centre.
    EXPECT_EQ(0, clamp_drag(drag_offset_at(m, 161), m));
    // The drag origin scales from 107 to 160.5 and rounds to 161. From there one pointer pixel is
    // one pixel of offset, whatever the scale.
    EXPECT_EQ(100, clamp_drag(drag_offset_at(m, 261), m));
    // The bands show while the pointer is within the scaled heights.
    const images sizes = scale_images(default_images, s);
    // The edges stay strict after scaling: the panel zone starts at 720 - 60 = 660, which does not
    // count, and the title zone ends before 24.
    EXPECT_TRUE(bands_wanted(sizes, 720, 661, false));
    EXPECT_FALSE(bands_wanted(sizes, 720, 660, false));
    EXPECT_TRUE(bands_wanted(sizes, 720, 23, false));
    EXPECT_FALSE(bands_wanted(sizes, 720, 24, false));
}

} // namespace
