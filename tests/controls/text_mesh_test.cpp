/*
 * Checks create_text_mesh against a real Direct3D device and a real GDI font, using the outline
 * and extruder classes to work out the expected numbers. Successful calls are judged by locking
 * the mesh's buffers and measuring the copied vertices and indices; refused calls are judged by
 * what they leave untouched in the DC and the out pointer. The test of the letter o needs no
 * device, since it extrudes an outline directly. The others share a fixture that compares the
 * device's reference count before and after, so a mesh must be released before TearDown runs.
 */
#include "controls/text_mesh.h"

#include "controls/path_extruder.h"
#include "controls/path_outline.h"
#include "support/d3d_device.h"
#include "support/reference_count.h"
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

using extrusion::PathExtruder;
using extrusion::PathOutline;

// Goes both to create_text_mesh and to the bare extruder, so the two results can be compared.
const wchar_t default_caption[] = L"<(@) tolvik (@)>";

// Mirrors the vertex buffer byte for byte: position 12, normal 12, diffuse 4 and texture
// coordinates 8 make 36. The order is the one Direct3D fixes for these FVF flags, so members must
// not be moved.
struct mesh_vertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD diffuse;
    float u, v;
};
static_assert(sizeof(mesh_vertex) == 36, "FVF 0x152");

// A memory DC with a TrueType font selected, as the caption prepares it.
class font_dc {
public:
    // A failed step leaves its handle null and the later ones undone, so callers must check
    // ready() before drawing. A positive height asks GDI for a cell height, not a character
    // height.
    explicit font_dc(int height, DWORD quality = PROOF_QUALITY)
    {
        dc = ::CreateCompatibleDC(nullptr);
        font = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                             CLIP_DEFAULT_PRECIS, quality, 0, L"Verdana");
        if (dc && font) previous = ::SelectObject(dc, font);
    }
    ~font_dc()
    {
        // The old font goes back first, because GDI does not delete a font properly while it is
        // selected into a DC.
        if (previous) ::SelectObject(dc, previous);
        if (font) ::DeleteObject(font);
        if (dc) ::DeleteDC(dc);
    }
    // A copy would delete the same GDI handles a second time.
    font_dc(const font_dc&) = delete;
    font_dc& operator=(const font_dc&) = delete;

    bool ready() const { return dc && font && previous; }
    // The height of the font GDI really selected, which may differ from the one asked for;
    // expected sizes are divided by this one.
    LONG cell_height() const
    {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        return metrics.tmHeight;
    }

    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
};

// Replaces the DC's current path. The background must be transparent: in opaque mode GDI adds each
// character's box to the path, and the boxes would come out as extra contours.
PathOutline outline_of(HDC dc, const wchar_t* text)
{
    ::SetBkMode(dc, TRANSPARENT);
    ::BeginPath(dc);
    ::TextOutW(dc, 0, 0, text, static_cast<int>(std::wcslen(text)));
    ::EndPath(dc);
    return PathOutline(dc);
}

std::vector<mesh_vertex> read_vertices(ID3DXMesh* mesh)
{
    // Zero-filled to the mesh's own count, so a failed lock yields zero vertices of the right
    // number instead of reading through null.
    std::vector<mesh_vertex> vertices(mesh->GetNumVertices());
    void* data = nullptr;
    EXPECT_EQ(S_OK, mesh->LockVertexBuffer(D3DLOCK_READONLY, &data));
    if (data) std::copy_n(static_cast<const mesh_vertex*>(data), vertices.size(), vertices.begin());
    EXPECT_EQ(S_OK, mesh->UnlockVertexBuffer());
    return vertices;
}

// Three indices per face, read as 32-bit values; a mesh with 16-bit indices would be read wrongly
// here, which is why the height test checks the format before calling this.
std::vector<std::uint32_t> read_indices(ID3DXMesh* mesh)
{
    std::vector<std::uint32_t> indices(mesh->GetNumFaces() * 3);
    void* data = nullptr;
    EXPECT_EQ(S_OK, mesh->LockIndexBuffer(D3DLOCK_READONLY, &data));
    if (data) std::copy_n(static_cast<const std::uint32_t*>(data), indices.size(), indices.begin());
    EXPECT_EQ(S_OK, mesh->UnlockIndexBuffer());
    return indices;
}

// Starts inside out, so the first vertex sets both ends of each axis. With no vertices it stays
// that way, hence the check for an empty mesh before its bounds are used.
struct box {
    float min_x = 1e30f, min_y = 1e30f, min_z = 1e30f;
    float max_x = -1e30f, max_y = -1e30f, max_z = -1e30f;
};

box bounds(const std::vector<mesh_vertex>& vertices)
{
    box b;
    for (const auto& v : vertices) {
        b.min_x = std::min(b.min_x, v.x), b.max_x = std::max(b.max_x, v.x);
        b.min_y = std::min(b.min_y, v.y), b.max_y = std::max(b.max_y, v.y);
        b.min_z = std::min(b.min_z, v.z), b.max_z = std::max(b.max_z, v.z);
    }
    return b;
}

// Sums the cross products of neighbouring points and halves the result: a unit square sums to 2
// and gives 1. The sign, which depends on the winding, is dropped so that outer contour and hole
// can be compared by size. The last step reads c[size()], so the polygon closes only if the
// contour's indexing wraps round.
double shoelace(const extrusion::PathContour& c)
{
    double twice = 0;
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(c.size()); ++i)
        twice += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    return std::fabs(twice) / 2;
}

class text_mesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d = std::make_unique<test_support::d3d_device>();
        initial_device_references = test_support::reference_count(d3d->device);
    }
    void TearDown() override
    {
        // The device is null if creating it threw in SetUp.
        if (!d3d) return;
        // A mesh left unreleased keeps its reference on the device and shows up as a difference
        // here.
        EXPECT_EQ(initial_device_references, test_support::reference_count(d3d->device));
        EXPECT_EQ(0u, d3d->release());
    }

    std::unique_ptr<test_support::d3d_device> d3d;
    ULONG initial_device_references = 0;
};

TEST(text_outline, the_letter_o_has_two_contours_and_its_counter_is_a_hole)
{
    font_dc font(216);
    ASSERT_TRUE(font.ready());
    const PathOutline outline = outline_of(font.dc, L"o");
    ASSERT_EQ(2u, outline.contours.size());

    const double a0 = shoelace(outline.contours[0]), a1 = shoelace(outline.contours[1]);
    // The order of contours in the path is not relied on; the larger area is the outer one.
    const auto& outer = a0 > a1 ? outline.contours[0] : outline.contours[1];
    const auto& inner = a0 > a1 ? outline.contours[1] : outline.contours[0];

    const PathExtruder e(outline, 0.0f);
    std::size_t points = outer.size() + inner.size();
    // Each outline point gives one side quad, so two triangles, even at zero depth. What remains
    // is shared equally by the two caps: 40 points with 160 triangles leave 80, or 40 for each
    // cap.
    const std::size_t cap_triangles = e.indices.size() / 3 - 2 * points;
    ASSERT_EQ(0u, cap_triangles % 2);
    const std::size_t front = cap_triangles / 2;
    ASSERT_GT(front, 0u);

    // The filled ring: the outer area less the counter, on both caps.
    struct pt {
        double x, y;
    };
    // True when the point lies on the same side of all three edges, whichever way the triangle is
    // wound, so one test serves both caps. A point exactly on an edge counts as outside.
    auto inside = [](pt p, pt a, pt b, pt c) {
        auto side = [](pt o, pt s, pt q) { return (s.x - o.x) * (q.y - o.y) - (s.y - o.y) * (q.x - o.x); };
        const double d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
    };
    double inner_x = 0, inner_y = 0, inner_left = 1e300, inner_left_y = 0;
    for (const auto& p : inner.points) {
        inner_x += p.x, inner_y += p.y;
        if (p.x < inner_left) inner_left = p.x, inner_left_y = p.y;
    }
    // The y is negated because GDI's y grows downwards and the extruder's upwards.
    const pt centre{inner_x / inner.size(), -(inner_y / inner.size())};
    // Three units left of the counter's leftmost point, which lies in the stroke as long as the
    // stroke is wider than that.
    const pt in_ring{inner_left - 3, -inner_left_y};
    // Front cap triangles are expected first in the index list, then the back cap's, with the
    // sides after both.
    for (std::size_t cap : {std::size_t{0}, front}) {
        SCOPED_TRACE(cap == 0 ? "front" : "back");
        double area = 0;
        bool centre_covered = false, ring_covered = false;
        for (std::size_t t = cap; t < cap + front; ++t) {
            const auto& a = e.vertices[e.indices[3 * t]];
            const auto& b = e.vertices[e.indices[3 * t + 1]];
            const auto& c = e.vertices[e.indices[3 * t + 2]];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
            centre_covered = centre_covered || inside(centre, {a.x, a.y}, {b.x, b.y}, {c.x, c.y});
            ring_covered = ring_covered || inside(in_ring, {a.x, a.y}, {b.x, b.y}, {c.x, c.y});
        }
        // A gap or an overlap would change the summed area. The area alone could not tell where
        // the triangles lie, so the two points below check that the hole is open and the ring
        // filled.
        EXPECT_NEAR(std::max(a0, a1) - std::min(a0, a1), area, 1e-6 * area);
        EXPECT_FALSE(centre_covered);
        EXPECT_TRUE(ring_covered);
    }
}

class text_mesh_at_height : public text_mesh, public ::testing::WithParamInterface<int> {};

TEST_P(text_mesh_at_height, is_one_unit_per_cell_height_with_its_box_at_the_origin)
{
    font_dc font(GetParam());
    ASSERT_TRUE(font.ready());
    const LONG cell = font.cell_height();
    ASSERT_GT(cell, 0);

    ID3DXMesh* raw = nullptr;
    ASSERT_EQ(S_OK, create_text_mesh(d3d->device, font.dc, default_caption, 0.001f, 0.0f, &raw));
    ASSERT_NE(nullptr, raw);
    // Takes over the reference the call returned, without adding one.
    ID3DXMeshPtr mesh(raw, false);

    EXPECT_EQ(0x152u, mesh->GetFVF());
    EXPECT_EQ(36u, mesh->GetNumBytesPerVertex());
    EXPECT_TRUE(mesh->GetOptions() & D3DXMESH_32BIT);
    IDirect3DIndexBuffer9* index_buffer = nullptr;
    ASSERT_EQ(S_OK, mesh->GetIndexBuffer(&index_buffer));
    D3DINDEXBUFFER_DESC index_desc{};
    EXPECT_EQ(S_OK, index_buffer->GetDesc(&index_desc));
    // GetIndexBuffer added a reference, which would otherwise keep the device's count up in
    // TearDown.
    index_buffer->Release();
    EXPECT_EQ(D3DFMT_INDEX32, index_desc.Format);

    const auto vertices = read_vertices(mesh);
    const auto indices = read_indices(mesh);
    ASSERT_FALSE(vertices.empty());
    for (const auto& v : vertices) EXPECT_EQ(0xFFFFFFFFu, v.diffuse);
    for (auto i : indices) EXPECT_LT(i, vertices.size());

    const box b = bounds(vertices);
    EXPECT_NEAR(0.0f, b.min_x, 1e-6f);
    EXPECT_NEAR(0.0f, b.min_y, 1e-6f);
    // In units of the cell, the caption's ink must fill over 0.6 of the height and never exceed
    // it.
    EXPECT_GT(b.max_y, 0.6f);
    EXPECT_LE(b.max_y, 1.0f);
    EXPECT_EQ(0.0f, b.min_z);
    EXPECT_EQ(0.0f, b.max_z);

    // The same outline, extruded alone, gives the unscaled extent and the faces.
    const PathExtruder e(outline_of(font.dc, default_caption), 0.0f);
    // These are in the font's own units and not moved to the origin, so only widths and heights
    // can be compared. An outline 108 high in a cell of 216 should measure 0.5 in the mesh.
    double min_x = 1e300, max_x = -1e300, min_y = 1e300, max_y = -1e300;
    for (const auto& v : e.vertices) {
        min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
        min_y = std::min(min_y, v.y), max_y = std::max(max_y, v.y);
    }
    EXPECT_NEAR((max_x - min_x) / cell, b.max_x, 1e-4);
    EXPECT_NEAR((max_y - min_y) / cell, b.max_y, 1e-4);
    // Scaling and moving must not drop faces, not even the side faces that have no area at zero
    // depth.
    EXPECT_EQ(e.indices.size() / 3, mesh->GetNumFaces());

    // Hands the reference back to raw so that the final Release can be counted; zero means nothing
    // else still holds the mesh.
    mesh.Detach();
    EXPECT_EQ(0u, raw->Release());
}

INSTANTIATE_TEST_SUITE_P(text_mesh, text_mesh_at_height, ::testing::Values(14, 216),
                         [](const auto& info) { return "font_of_" + std::to_string(info.param) + "_pixels"; });

TEST_F(text_mesh, depth_is_scaled_with_the_text)
{
    font_dc font(216);
    ASSERT_TRUE(font.ready());
    ID3DXMesh* raw = nullptr;
    ASSERT_EQ(S_OK, create_text_mesh(d3d->device, font.dc, L"Ag", 0.001f, 54.0f, &raw));
    ID3DXMeshPtr mesh(raw, false);
    const auto vertices = read_vertices(mesh);
    const box b = bounds(vertices);
    EXPECT_EQ(0.0f, b.min_z);
    // Depth is divided by the cell height like x and y: 54 in a cell of 216 is 0.25. The front
    // stays at z = 0 and the back lies at positive z.
    EXPECT_NEAR(54.0f / font.cell_height(), b.max_z, 1e-6f);
    for (const auto& v : vertices) {
        const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
        // Normals must not be scaled along with the positions; a zero normal is accepted as well
        // as a unit one.
        EXPECT_TRUE(length == 0.0f || std::fabs(length - 1.0f) < 1e-5f) << length;
    }
}

TEST_F(text_mesh, leaves_the_dc_transparent_with_its_font)
{
    font_dc font(14, CLEARTYPE_QUALITY);
    ASSERT_TRUE(font.ready());
    // A new DC starts opaque, so the transparent mode found afterwards is the call's doing.
    ASSERT_EQ(OPAQUE, ::GetBkMode(font.dc));
    ID3DXMesh* raw = nullptr;
    ASSERT_EQ(S_OK, create_text_mesh(d3d->device, font.dc, L"x", 0.001f, 0.0f, &raw));
    ID3DXMeshPtr mesh(raw, false);
    EXPECT_EQ(TRANSPARENT, ::GetBkMode(font.dc));
    EXPECT_EQ(font.font, ::GetCurrentObject(font.dc, OBJ_FONT));
}

// A true flag passes a real argument, a false one passes null in its place.
struct null_case {
    const char* name;
    bool device, text, out_mesh;
};

const null_case null_cases[] = {
    {"no_mesh_pointer", true, true, false},
    {"no_device", false, true, true},
    {"no_text", true, false, true},
    {"nothing_at_all", false, false, false},
};

class text_mesh_null : public text_mesh, public ::testing::WithParamInterface<null_case> {};

TEST_P(text_mesh_null, is_refused_before_anything_is_drawn)
{
    font_dc font(14);
    ASSERT_TRUE(font.ready());
    // A path of the caller's own, which a refused call must not replace.
    ASSERT_TRUE(::BeginPath(font.dc));
    ASSERT_TRUE(::Rectangle(font.dc, 1, 2, 30, 40));
    ASSERT_TRUE(::EndPath(font.dc));
    // With a size of zero GetPath copies nothing and returns the number of points.
    const int path_points = ::GetPath(font.dc, nullptr, nullptr, 0);
    ASSERT_GT(path_points, 0);

    // Never dereferenced. Unlike null, it also reveals a call that clears the out pointer before
    // failing.
    ID3DXMesh* const sentinel = reinterpret_cast<ID3DXMesh*>(0x1234);
    ID3DXMesh* out = sentinel;
    const null_case& c = GetParam();
    EXPECT_EQ(E_POINTER, create_text_mesh(c.device ? d3d->device.GetInterfacePtr() : nullptr, font.dc,
                                          c.text ? L"tolvik" : nullptr, 0.001f, 0.0f, c.out_mesh ? &out : nullptr));
    EXPECT_EQ(sentinel, out);
    // Beginning a new path would have discarded the rectangle and changed this count.
    EXPECT_EQ(path_points, ::GetPath(font.dc, nullptr, nullptr, 0));
    EXPECT_EQ(OPAQUE, ::GetBkMode(font.dc));
}

INSTANTIATE_TEST_SUITE_P(text_mesh, text_mesh_null, ::testing::ValuesIn(null_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class text_mesh_without_outline : public text_mesh, public ::testing::WithParamInterface<const wchar_t*> {};

// Valid pointers but no contours: the result is E_FAIL, not the E_POINTER of a null argument.
TEST_P(text_mesh_without_outline, fails_and_leaves_the_mesh_pointer_alone)
{
    font_dc font(216);
    ASSERT_TRUE(font.ready());
    ID3DXMesh* const sentinel = reinterpret_cast<ID3DXMesh*>(0x1234);
    ID3DXMesh* out = sentinel;
    EXPECT_EQ(E_FAIL, create_text_mesh(d3d->device, font.dc, GetParam(), 0.001f, 0.0f, &out));
    EXPECT_EQ(sentinel, out);
}

// No-break spaces are included because they draw nothing either, yet a comparison with the plain
// space would miss them. The cases are named by index, since these texts cannot form a test name.
INSTANTIATE_TEST_SUITE_P(text_mesh, text_mesh_without_outline, ::testing::Values(L"", L"   ", L"\u00a0 \u00a0"),
                         [](const auto& info) { return "text_" + std::to_string(info.index); });

} // namespace
