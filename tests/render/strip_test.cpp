/*
 * Checks a strip of coloured, textured vertices through its device life cycle and by the pixels it
 * draws. The tests call create_device_objects, then restore_device_objects, and inside draw_frame
 * update_vertex_buffer before draw, because the vertices are filled in on the strip itself and
 * must reach the buffer first. References are counted against device_references, so one kept too
 * long shows up. Refused calls raise _com_error, whose code is compared.
 */
#include "render/strip.h"

#include "device_fixture.h"
#include "support/reference_count.h"
#include "render/png_texture.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <string>

using render_test::device_fixture;
using render_test::picture;
using test_support::reference_count;

namespace {

// As picture::rgb reports it: the vertices' 0xFFFF0000 without its alpha byte.
const std::uint32_t red = 0xFF0000;

class strip_test : public device_fixture {
protected:
    // The video quad's corner order over the whole viewport (identity
    // transforms: positions are clip coordinates), opaque red.
    static void fill_viewport_corners(strip& s)
    {
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        // The table has four rows, so the strip may hold at most four vertices. A strip of three
        // gets the lower left, upper left and lower right corners.
        for (size_t i = 0; i < s.vertices.size(); ++i)
            s.vertices[i] = strip_vertex{corners[i][0], corners[i][1], 0.0f, 0xFFFF0000, 0.0f, 0.0f};
    }
};

TEST_F(strip_test, is_built_with_zeroed_vertices_and_no_device)
{
    strip s(8);
    ASSERT_EQ(8u, s.vertices.size());
    for (const strip_vertex& v : s.vertices) {
        EXPECT_EQ(0.0f, v.x);
        EXPECT_EQ(0.0f, v.y);
        EXPECT_EQ(0.0f, v.z);
        EXPECT_EQ(0u, v.diffuse);
        EXPECT_EQ(0.0f, v.u);
        EXPECT_EQ(0.0f, v.v);
    }
    EXPECT_FALSE(s.device);
    EXPECT_FALSE(s.vertex_buffer);
}

// Usage 0, as the caption mesh's buffers: under Wine a write-only buffer
// would be drawn from a 64 MiB buffer of its own (docs/wine.md).
TEST_F(strip_test, restoring_makes_a_readable_default_pool_buffer_for_all_vertices)
{
    strip s(5);
    // The strip holds one reference to the device from here until delete_device_objects, after
    // which the count must be back at device_references.
    EXPECT_EQ(S_OK, s.create_device_objects(device));
    EXPECT_EQ(device_references + 1, reference_count(device));
    EXPECT_EQ(S_OK, s.restore_device_objects());
    ASSERT_TRUE(s.vertex_buffer);
    D3DVERTEXBUFFER_DESC description;
    ASSERT_EQ(S_OK, s.vertex_buffer->GetDesc(&description));
    // Six four-byte fields (x, y, z, diffuse, u, v) make 24 bytes a vertex, so five need 120.
    EXPECT_EQ(5u * 24u, description.Size);
    EXPECT_EQ(0u, description.Usage);
    EXPECT_EQ(0x142u, description.FVF);
    EXPECT_EQ(D3DPOOL_DEFAULT, description.Pool);

    // Restoring again replaces the buffer and lets the old one go.
    IDirect3DVertexBuffer9Ptr old = s.vertex_buffer;
    EXPECT_EQ(S_OK, s.restore_device_objects());
    // Holding the old buffer keeps its address from being reused, so differing pointers prove a
    // new buffer; the count of 1 then shows that this test is its last owner.
    EXPECT_NE(old.GetInterfacePtr(), s.vertex_buffer.GetInterfacePtr());
    EXPECT_EQ(1u, reference_count(old));
    old = nullptr;  // resources hold their device

    EXPECT_EQ(S_OK, s.invalidate_device_objects());
    EXPECT_FALSE(s.vertex_buffer);
    EXPECT_EQ(S_OK, s.delete_device_objects());
    EXPECT_FALSE(s.device);
    EXPECT_EQ(device_references, reference_count(device));
}

TEST_F(strip_test, keeping_the_same_device_twice_holds_one_reference)
{
    strip s(4);
    s.create_device_objects(device);
    // Taking the same device again must leave the total one higher, not two.
    s.create_device_objects(device);
    EXPECT_EQ(device_references + 1, reference_count(device));
}

TEST_F(strip_test, restoring_without_a_device_raises_e_pointer)
{
    strip s(4);
    try {
        s.restore_device_objects();
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_POINTER, e.Error());
    }
}

// A strip length and the halves of the viewport it should cover: 4 vertices give 4 - 2 = 2
// triangles, 3 give only the first.
struct coverage_case {
    size_t vertex_count;
    bool lower_left;   // the first triangle
    bool upper_right;  // the second triangle
};

class strip_coverage : public strip_test, public ::testing::WithParamInterface<coverage_case> {};

// Each vertex after the second adds one triangle of the strip.
TEST_P(strip_coverage, draws_one_triangle_per_vertex_after_the_second)
{
    const coverage_case c = GetParam();
    strip s(c.vertex_count);
    fill_viewport_corners(s);
    ASSERT_EQ(S_OK, s.create_device_objects(device));
    ASSERT_EQ(S_OK, s.restore_device_objects());
    IDirect3DTexture9Ptr white = load_png_texture(device, IDB_WHITE);
    const picture p = draw_frame([&] {
        s.update_vertex_buffer();
        s.draw(white);
    });
    // Rows count from the top, so (10, height - 10) lies near the lower left corner, inside the
    // triangle of vertices 0, 1 and 2, and (width - 10, 10) near the upper right, inside that of
    // 1, 2 and 3. A half that is not drawn stays 0.
    EXPECT_EQ(c.lower_left ? red : 0u, p.rgb(10, height - 10));
    EXPECT_EQ(c.upper_right ? red : 0u, p.rgb(width - 10, 10));
}

INSTANTIATE_TEST_SUITE_P(strip, strip_coverage,
                         ::testing::Values(coverage_case{4, true, true}, coverage_case{3, true, false}),
                         [](const ::testing::TestParamInfo<coverage_case>& info) {
                             return std::to_string(info.param.vertex_count) + "_vertices";
                         });

TEST_F(strip_test, drawing_leaves_no_texture_or_stream_bound_and_releases_the_texture)
{
    strip s(4);
    fill_viewport_corners(s);
    s.create_device_objects(device);
    s.restore_device_objects();
    IDirect3DTexture9Ptr white = load_png_texture(device, IDB_WHITE);
    const ULONG texture_references = reference_count(white);
    draw_frame([&] {
        s.update_vertex_buffer();
        s.draw(white);
    });
    EXPECT_EQ(texture_references, reference_count(white));
    // Starting from a non-null value, the check passes only if GetTexture wrote the null itself.
    // The stream below is checked the same way.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    EXPECT_EQ(S_OK, device->GetTexture(0, &bound));
    EXPECT_EQ(nullptr, bound);
    IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
    UINT offset = 1, stride = 1;
    EXPECT_EQ(S_OK, device->GetStreamSource(0, &stream, &offset, &stride));
    EXPECT_EQ(nullptr, stream);
    DWORD fvf = 0;
    EXPECT_EQ(S_OK, device->GetFVF(&fvf));
    EXPECT_EQ(0x142u, fvf);
}

// Faults that would otherwise copy past the buffer or draw a negative count.
TEST_F(strip_test, refuses_vertex_counts_the_buffer_or_the_strip_cannot_hold)
{
    struct fault {
        const char* name;
        size_t restored_count;  // vertices when the buffer was made
        size_t count;           // vertices when used
        bool draw;              // draw, else update the buffer
    };
    const fault faults[] = {
        {"update with no vertices", 4, 0, false},
        {"update with more vertices than the buffer holds", 4, 6, false},
        {"draw two vertices", 2, 2, true},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.name);
        strip s(f.restored_count);
        s.create_device_objects(device);
        s.restore_device_objects();
        // Resizing after the restore leaves the buffer at restored_count: with 4 and 6, an update
        // would copy 6 * 24 = 144 bytes into 96.
        s.vertices.resize(f.count);
        try {
            if (f.draw)
                s.draw(nullptr);
            else
                s.update_vertex_buffer();
            // ADD_FAILURE does not return, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(E_INVALIDARG, e.Error());
        }
    }
}

} // namespace
