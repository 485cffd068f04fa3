#include "render/frame_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Where a scene point lands, in back-buffer pixel coordinates (Direct3D 9's:
// pixel centres on whole numbers), after the projection and the viewport of
// the region.
struct screen_point {
    float x, y;
};

screen_point on_screen(dimensions client, frame_region region, float x, float y)
{
    const D3DXMATRIX projection = frame_projection(client, region);
    const D3DXVECTOR3 scene(x, y, 0.5f);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &scene, &projection);
    return {(clip.x / clip.w + 1.0f) * 0.5f * region.width, (1.0f - clip.y / clip.w) * 0.5f * region.height};
}

TEST(frame_geometry, the_region_is_the_client_area_clamped_to_the_buffer)
{
    const struct {
        const char* name;
        dimensions client;
        UINT width, height;
    } cases[] = {
        {"a window inside the display", {640, 480}, 640, 480},
        {"full screen", {1920, 1080}, 1920, 1080},
        {"wider than the display", {2400, 600}, 1920, 600},
        {"taller than the display", {800, 1500}, 800, 1080},
        {"larger both ways", {3840, 2160}, 1920, 1080},
        {"no width", {0, 480}, 0, 0},
        {"no height", {640, 0}, 0, 0},
        {"negative", {-5, 480}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const frame_region r = region_for(c.client, 1920, 1080);
        EXPECT_EQ(c.width, r.width);
        EXPECT_EQ(c.height, r.height);
        EXPECT_EQ(c.width == 0, r.empty());
    }
}

// The client's edges fall on pixel edges, half a pixel before the first
// pixel centre: a texel drawn at its size covers exactly one pixel.
TEST(frame_geometry, the_client_edges_meet_pixel_edges)
{
    const struct {
        const char* name;
        dimensions client;
        UINT buffer_width, buffer_height;
        float right, bottom;  // where the right and bottom client edges land
    } cases[] = {
        {"even", {640, 480}, 1920, 1080, 639.5f, 479.5f},
        {"odd", {641, 481}, 1920, 1080, 640.5f, 480.5f},
        {"full screen", {1920, 1080}, 1920, 1080, 1919.5f, 1079.5f},
        // Stretched by Present: the edges still meet the region's edges.
        {"larger than the buffer", {3840, 2160}, 1920, 1080, 1919.5f, 1079.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const frame_region region = region_for(c.client, c.buffer_width, c.buffer_height);
        const float w = static_cast<float>(c.client.width);
        const float h = static_cast<float>(c.client.height);
        const screen_point top_left = on_screen(c.client, region, -w / 2, h / 2);
        EXPECT_NEAR(-0.5f, top_left.x, 1e-3f);
        EXPECT_NEAR(-0.5f, top_left.y, 1e-3f);
        const screen_point bottom_right = on_screen(c.client, region, w / 2, -h / 2);
        EXPECT_NEAR(c.right, bottom_right.x, 1e-3f);
        EXPECT_NEAR(c.bottom, bottom_right.y, 1e-3f);
    }
}

TEST(frame_geometry, a_centred_extent_starts_on_a_whole_pixel)
{
    const struct {
        int client, size;
        float start;
    } cases[] = {
        {640, 640, -320.0f},   // fills the client
        {641, 640, -320.5f},   // the odd pixel goes after it
        {1024, 800, -400.0f},  // 112-pixel margins
        {768, 450, -225.0f},   // 159-pixel margins
        {640, 801, -401.0f},   // larger: cropped, 81 pixels before the edge
        {481, 480, -240.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " in " << c.client);
        const float start = centred_start(c.client, c.size);
        EXPECT_FLOAT_EQ(c.start, start);
        // Whole pixels from the client's first edge.
        const float from_edge = start + c.client * 0.5f;
        EXPECT_FLOAT_EQ(std::floor(from_edge), from_edge);
    }
}

TEST(frame_geometry, the_margins_are_what_the_centred_picture_leaves_of_the_region)
{
    typedef std::vector<D3DRECT> rects;
    const struct {
        const char* name;
        dimensions client, picture;
        rects margins;
    } cases[] = {
        {"the picture fills the window", {640, 480}, {640, 480}, {}},
        {"pillarbox and letterbox", {1024, 768}, {800, 450},
         {{0, 0, 1024, 159}, {0, 609, 1024, 768}, {0, 159, 112, 609}, {912, 159, 1024, 609}}},
        {"odd: the extra pixel after", {641, 481}, {640, 480}, {{0, 480, 641, 481}, {640, 0, 641, 480}}},
        {"letterbox only", {640, 480}, {640, 360}, {{0, 0, 640, 60}, {0, 420, 640, 480}}},
        {"cropped both ways", {640, 360}, {800, 480}, {}},
        {"cropped one way, bars the other", {640, 480}, {854, 360}, {{0, 0, 640, 60}, {0, 420, 640, 480}}},
        {"no picture", {640, 480}, {0, 0}, {{0, 0, 640, 480}}},
        // Stretched onto the window: all of it.
        {"larger than the buffer", {2400, 1350}, {2000, 1200}, {{0, 0, 1920, 1080}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rects margins = margins_of(c.client, c.picture, region_for(c.client, 1920, 1080));
        ASSERT_EQ(c.margins.size(), margins.size());
        for (size_t i = 0; i < margins.size(); ++i) {
            EXPECT_EQ(c.margins[i].x1, margins[i].x1) << i;
            EXPECT_EQ(c.margins[i].y1, margins[i].y1) << i;
            EXPECT_EQ(c.margins[i].x2, margins[i].x2) << i;
            EXPECT_EQ(c.margins[i].y2, margins[i].y2) << i;
        }
    }
    EXPECT_TRUE(margins_of({0, 480}, {640, 480}, region_for({0, 480}, 1920, 1080)).empty());
}

// At its texture's size the picture is copied, not drawn: the copy takes the
// part inside the window, where the scene would have put it.
TEST(frame_geometry, an_unscaled_picture_is_copied_where_the_scene_centres_it)
{
    const RECT none = {0, 0, 0, 0};
    const struct {
        const char* name;
        dimensions client, picture, texture;
        bool copied;
        RECT source, target;
    } cases[] = {
        {"the picture fills the window", {640, 480}, {640, 480}, {640, 480}, true, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"odd margins: the extra pixel after", {641, 481}, {320, 240}, {320, 240}, true, {0, 0, 320, 240},
         {160, 120, 480, 360}},
        {"cropped both ways", {640, 360}, {801, 481}, {801, 481}, true, {81, 61, 721, 421}, {0, 0, 640, 360}},
        {"cropped one way, bars the other", {640, 480}, {854, 360}, {854, 360}, true, {107, 0, 747, 360},
         {0, 60, 640, 420}},
        {"scaled up", {1280, 960}, {1280, 960}, {640, 480}, false, none, none},
        {"scaled in one direction (aspect)", {854, 480}, {854, 480}, {720, 480}, false, none, none},
        {"no picture", {640, 480}, {0, 0}, {0, 0}, false, none, none},
        {"a window without area", {0, 480}, {640, 480}, {640, 480}, false, none, none},
        // Present stretches the region onto such a window: the picture is scaled.
        {"larger than the buffer", {2400, 1350}, {2400, 1350}, {2400, 1350}, false, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<picture_copy> copy =
            unscaled_copy(c.client, c.picture, c.texture, region_for(c.client, 1920, 1080));
        ASSERT_EQ(c.copied, copy.has_value());
        if (!copy) continue;
        const RECT* rects[2][2] = {{&c.source, &copy->source}, {&c.target, &copy->target}};
        for (const auto& r : rects) {
            EXPECT_EQ(r[0]->left, r[1]->left);
            EXPECT_EQ(r[0]->top, r[1]->top);
            EXPECT_EQ(r[0]->right, r[1]->right);
            EXPECT_EQ(r[0]->bottom, r[1]->bottom);
        }
        // Whatever of the picture is not copied is outside the window.
        EXPECT_EQ(copy->source.right - copy->source.left, copy->target.right - copy->target.left);
        EXPECT_EQ(copy->source.bottom - copy->source.top, copy->target.bottom - copy->target.top);
    }
}

// An enlarged picture inside the window is the whole texture stretched onto
// the pixels where the scene centres it.
TEST(frame_geometry, a_scaled_picture_inside_the_window_is_a_copy_of_the_whole_texture)
{
    const RECT none = {0, 0, 0, 0};
    const struct {
        const char* name;
        dimensions client, picture, texture;
        bool copied;
        RECT target;
    } cases[] = {
        {"full screen", {1920, 1080}, {1920, 1080}, {1280, 720}, true, {0, 0, 1920, 1080}},
        {"bars beside, odd margins", {1901, 1080}, {1440, 1080}, {640, 480}, true, {230, 0, 1670, 1080}},
        {"200 %, bars above and below", {1280, 1000}, {1280, 960}, {640, 480}, true, {0, 20, 1280, 980}},
        {"smaller", {640, 360}, {640, 360}, {1280, 720}, true, {0, 0, 640, 360}},
        {"at its size: the unscaled copy", {640, 480}, {640, 480}, {640, 480}, false, none},
        // The copy's source cannot start between texels.
        {"cropped by an odd width", {852, 480}, {853, 480}, {640, 480}, false, none},
        {"cropped by a letterbox preset", {1920, 800}, {1920, 1080}, {1280, 720}, false, none},
        {"larger than the buffer", {2400, 1350}, {2400, 1350}, {1280, 720}, false, none},
        {"no picture", {640, 480}, {0, 0}, {640, 480}, false, none},
        {"no texture", {640, 480}, {640, 480}, {0, 0}, false, none},
        {"a window without area", {0, 480}, {640, 480}, {320, 240}, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<picture_copy> copy =
            scaled_copy(c.client, c.picture, c.texture, region_for(c.client, 1920, 1080));
        ASSERT_EQ(c.copied, copy.has_value());
        if (!copy) continue;
        EXPECT_EQ(0, copy->source.left);
        EXPECT_EQ(0, copy->source.top);
        EXPECT_EQ(c.texture.width, copy->source.right);
        EXPECT_EQ(c.texture.height, copy->source.bottom);
        EXPECT_EQ(c.target.left, copy->target.left);
        EXPECT_EQ(c.target.top, copy->target.top);
        EXPECT_EQ(c.target.right, copy->target.right);
        EXPECT_EQ(c.target.bottom, copy->target.bottom);
    }
}

} // namespace
