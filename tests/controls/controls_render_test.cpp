// The controls drawn with a real device: their images and buffers through
// the device's life, the fade in and out, what reaches the back buffer, the
// highlight under the pointer and the device states they leave behind.
#include "controls_device_fixture.h"

#include "support/debug_capture.h"
#include "support/reference_count.h"

#include "resource.h"

#include <algorithm>

namespace {

using controls_test::controls_device_fixture;
using render_test::picture;
using test_support::reference_count;

// An image resource's pixels, as 0xAARRGGBB.
struct image {
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint32_t> pixels;
    // Pixels are stored row by row without padding, so (x, y) is element y * width + x. Nothing
    // checks the range, so callers clamp first, as drawn_from does.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes the PNG resource at its own size, apart from the controls' textures, so the tests have
// the original pixels to compare with. A missing resource gives an empty image; a later failure is
// recorded as a test failure but does not stop the function.
image load_image(IDirect3DDevice9* device, int id)
{
    image result;
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    EXPECT_NE(nullptr, found);
    if (found == nullptr) return result;
    const void* bytes = ::LockResource(::LoadResource(module, found));
    const UINT size = ::SizeofResource(module, found);
    D3DXIMAGE_INFO info;
    EXPECT_EQ(S_OK, D3DXGetImageInfoFromFileInMemory(bytes, size, &info));
    IDirect3DSurface9Ptr surface;
    // A system memory surface can be locked for reading, and A8R8G8B8 makes a pixel read as a
    // 32-bit number come out as 0xAARRGGBB.
    EXPECT_EQ(S_OK, device->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                        &surface, nullptr));
    // The surface has the image's size, and with no filter and a colour key of 0 the pixels arrive
    // neither scaled nor made transparent.
    EXPECT_EQ(S_OK, D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes, size, nullptr, D3DX_FILTER_NONE,
                                                    0, nullptr));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(S_OK, surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    result.width = info.Width;
    result.height = info.Height;
    // The pitch may be larger than width * 4 bytes, so the rows are copied one at a time and any
    // padding is dropped.
    for (UINT y = 0; y < info.Height; ++y) {
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch);
        result.pixels.insert(result.pixels.end(), row, row + info.Width);
    }
    EXPECT_EQ(S_OK, surface->UnlockRect());
    return result;
}

// The shift picks the byte of 0xAARRGGBB: 24 for alpha, 16 for red, 8 for green and 0 for blue.
int channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// Whether a drawn pixel is the image's pixel near (x, y), blended over black
// with the bands' 90 % tint. Sampling and any resizing of the texture blur
// by a texel, so the neighbours bound what may be seen.
::testing::AssertionResult drawn_from(const image& source, int x, int y, std::uint32_t drawn)
{
    for (int shift : {16, 8, 0}) {
        // The range starts inside out, so the first neighbour sets both ends.
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // At the border the nearest edge texel stands in for the one outside: for x = 0
                // and dx = -1, column 0 is read again.
                const int sx = std::clamp(x + dx, 0, static_cast<int>(source.width) - 1);
                const int sy = std::clamp(y + dy, 0, static_cast<int>(source.height) - 1);
                const std::uint32_t texel = source.at(sx, sy);
                // Over black, what remains is colour * alpha * tint, with 229 (0xE5) as the tint's
                // alpha. A channel of 200 with alpha 128 gives 200 * 128 * 229 / 65025 = 90. The
                // largest product, 255 * 255 * 229, still fits an int.
                const int value = channel(texel, shift) * channel(texel, 24) * 229 / (255 * 255);
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        const int seen = channel(drawn, shift);
        // Three steps of slack absorb the rounding of the blend: if all neighbours give 90, 87 to
        // 93 passes.
        if (seen < low - 3 || seen > high + 3)
            return ::testing::AssertionFailure() << "channel " << shift << " of " << std::hex << drawn << std::dec
                                                 << " is " << seen << ", expected " << low << ".." << high;
    }
    return ::testing::AssertionSuccess();
}

bool all_black(const picture& p)
{
    for (UINT y = 0; y < p.height; ++y)
        for (UINT x = 0; x < p.width; ++x)
            if (p.rgb(x, y) != 0) return false;
    return true;
}

class controls_render : public controls_device_fixture {};

TEST_F(controls_render, restoring_loads_every_image_and_makes_the_buffers)
{
    struct expected_image {
        // Points at the controls' own element, so the same table serves again after the loss and
        // after the deletion.
        const control_element* element;
        UINT width;
        UINT height;
        UINT vertices;
    };
    const expected_image elements[] = {
        {&controls->panel, 130, 480, 8},    {&controls->track, 190, 6, 8},          {&controls->thumb, 19, 13, 4},
        {&controls->drag_thumb, 19, 13, 4}, {&controls->volume_marker, 15, 6, 4}, {&controls->title_bar, 60, 16, 8},
    };
    for (const expected_image& e : elements) {
        EXPECT_TRUE(e.element->texture);
        EXPECT_EQ(e.width, e.element->image_info.Width);
        EXPECT_EQ(e.height, e.element->image_info.Height);
        ASSERT_TRUE(e.element->shape->vertex_buffer);
        D3DVERTEXBUFFER_DESC description;
        ASSERT_EQ(S_OK, e.element->shape->vertex_buffer->GetDesc(&description));
        // A vertex takes 24 bytes, so 8 of them need a buffer of 192 bytes and 4 need 96.
        EXPECT_EQ(e.vertices * 24u, description.Size);
    }
    EXPECT_TRUE(controls->white_texture);
    EXPECT_EQ(1u, controls->white_info.Width);
    EXPECT_TRUE(controls->caption_texture);
    EXPECT_EQ(1u, controls->caption_info.Height);

    // Losing the device lets all of it go; the device stays held.
    IDirect3DTexture9Ptr panel_texture = controls->panel.texture;
    EXPECT_EQ(S_OK, controls->invalidate_device_objects());
    // The local pointer kept the texture alive through the loss. A count of 1 means it is the last
    // holder.
    EXPECT_EQ(1u, reference_count(panel_texture));
    // Let go before the device's references are counted at the end, since a Direct3D 9 resource
    // can hold a reference to its device.
    panel_texture = nullptr;
    for (const expected_image& e : elements) {
        EXPECT_FALSE(e.element->texture);
        EXPECT_FALSE(e.element->shape->vertex_buffer);
    }
    EXPECT_FALSE(controls->white_texture);
    EXPECT_FALSE(controls->caption_texture);
    EXPECT_TRUE(controls->device);

    EXPECT_EQ(S_OK, controls->delete_device_objects());
    EXPECT_FALSE(controls->device);
    for (const expected_image& e : elements) EXPECT_FALSE(e.element->shape->device);
    // Null pointers alone would not reveal a leaked reference; the device's count has to match the
    // fixture's figure too.
    EXPECT_EQ(device_references, reference_count(device));
}

TEST_F(controls_render, the_pointer_in_the_bottom_band_fades_the_bands_in)
{
    const image panel = load_image(device, IDB_PANEL);
    const image title = load_image(device, IDB_TITLE_BAR);
    ASSERT_EQ(130u, panel.width);

    // 20 pixels above the bottom edge is the middle of the 40 pixel high panel.
    controls->mouse_position = {100, height - 20};
    // One frame is one step of the fade: after frame 3 the opacity is 0.3 and the panel's top edge
    // is at 12; after frame 10 they are 1 and 40, the panel's full height.
    for (int i = 1; i <= 10; ++i) {
        // From the first step on, the bands are drawn.
        EXPECT_FALSE(all_black(frame()));
        SCOPED_TRACE(i);
        EXPECT_NEAR(i / 10.0f, controls->opacity, 1e-5f);
        // The panel slides up 4 pixels a frame.
        EXPECT_NEAR(4.0f * i, controls->panel.shape->vertices[1].y, 1e-4f);
    }
    // Adding tenths in floats may round, so the steps are compared with a tolerance, but the end
    // has to be exactly 1. The extra frame below shows that it stays there.
    EXPECT_EQ(1.0f, controls->opacity);
    const picture shown = frame();
    EXPECT_EQ(1.0f, controls->opacity);

    // The panel at the bottom, picture 0 (nothing highlighted), and the
    // title bar at the top, both at 90 %.
    EXPECT_TRUE(drawn_from(panel, 4, 20, shown.at(4, height - 40 + 20)));
    EXPECT_TRUE(drawn_from(panel, 60, 3, shown.at(60, height - 40 + 3)));
    // The panel's right part keeps its distance from the right edge: column 120 of the 130 wide
    // image is 10 from its end, and so is width - 10 in the window.
    EXPECT_TRUE(drawn_from(panel, 120, 30, shown.at(width - 10, height - 40 + 30)));
    EXPECT_TRUE(drawn_from(title, 30, 8, shown.at(30, 8)));
    // Between the bands the window is untouched.
    for (UINT y = 20; y < height - 45; y += 5)
        for (UINT x = 0; x < width; x += 7) ASSERT_EQ(0u, shown.rgb(x, y)) << x << ", " << y;

    // The caption, opaque black, in the middle of the light title bar.
    int caption_pixels = 0;
    // Searches 80 columns around the middle. The mask accepts a pixel whose three channels are all
    // below 16, so 0x0F0F0F counts as black and 0x100000 does not.
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = width / 2 - 40; x < width / 2 + 40; ++x)
            if ((shown.rgb(x, y) & 0xF0F0F0) == 0) ++caption_pixels;
    EXPECT_GT(caption_pixels, 20);
}

TEST_F(controls_render, the_pointer_away_fades_them_out)
{
    // A pointer 5 pixels below the top edge, in the title bar, brings both bands in as well.
    frames(10, {100, 5});
    ASSERT_EQ(1.0f, controls->opacity);
    const struct {
        const char* name;
        POINT pointer;
    } away[] = {{"outside the window", {-1, -1}}, {"in the middle", {100, height / 2}}};
    for (const auto& a : away) {
        SCOPED_TRACE(a.name);
        // The previous case ended with the bands hidden, so they are faded in again before the
        // pointer leaves.
        frames(10, {100, 5});
        controls->mouse_position = a.pointer;
        // i is the number of tenths left after the frame: the first one gives 0.9, the tenth 0.
        for (int i = 9; i >= 0; --i) {
            frame();
            EXPECT_NEAR(i / 10.0f, controls->opacity, 1e-5f);
        }
        EXPECT_EQ(0.0f, controls->opacity);
        EXPECT_TRUE(all_black(frame()));
        // Hidden: the panel lies below the window, the title bar above it.
        EXPECT_EQ(-40.0f, controls->panel.shape->vertices[0].y);
        // Vertex y counts upwards from the bottom of the window, so the hidden 40 pixel panel
        // reaches from -40 to 0 and the title bar starts at height.
        EXPECT_EQ(0.0f, controls->panel.shape->vertices[1].y);
        EXPECT_EQ(static_cast<float>(height), controls->title_bar.shape->vertices[0].y);
    }
}

TEST_F(controls_render, a_position_drag_keeps_the_bands_shown)
{
    // The drag is set directly while the pointer stays outside the window, so the pointer's place
    // cannot be what shows the bands.
    controls->dragging_position = true;
    controls->drag_offset = 1000;
    frames(12, {-1, -1});
    EXPECT_EQ(1.0f, controls->opacity);
    // Clamped to the travel, and drawn there.
    EXPECT_EQ(width - 145, controls->drag_offset);
    EXPECT_FLOAT_EQ(100.0f, controls->drag_percent);
    const std::vector<strip_vertex>& drag = controls->drag_thumb.shape->vertices;
    // The travel begins at x = 98, which is added to the offset. With the 19 pixel thumb, the
    // right edge at full travel is width - 145 + 98 + 19 = width - 28.
    EXPECT_FLOAT_EQ(width - 145 + 98.0f, drag[0].x);
    EXPECT_FLOAT_EQ(width - 145 + 98.0f + 19.0f, drag[2].x);
}

TEST_F(controls_render, the_panel_shows_the_picture_of_what_is_under_the_pointer)
{
    struct hover_case {
        const char* name;
        POINT pointer;
        int id;
    };
    controls->position_percent = 0.0f;
    const hover_case cases[] = {
        {"play/pause", {31, height - 40 + 13}, controls::play_pause_button},
        {"eject", {82, height - 40 + 30}, controls::eject_button},
        {"volume", {width - 10, height - 15}, controls::volume_area},
        {"the thumb", {107, height - 20}, controls::no_control},
        {"the bar", {200, height - 20}, controls::no_control},
    };
    for (const hover_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twelve frames are more than the ten steps of a full fade, so the bands are fully shown
        // when checked.
        frames(12, c.pointer);
        EXPECT_EQ(c.id, controls->hover_id);
        const std::vector<strip_vertex>& panel = controls->panel.shape->vertices;
        // The 480 pixel image stacks 12 pictures of 40 rows, and picture n covers v from n / 12 to
        // (n + 1) / 12. Vertex 0 is at the bottom edge and takes the larger v. For an id of 3 that
        // is 0.25 to 0.333, or rows 120 to 159.
        EXPECT_FLOAT_EQ((c.id + 1) * (1.0f / 12.0f), panel[0].v);
        EXPECT_FLOAT_EQ(c.id * (1.0f / 12.0f), panel[1].v);
    }

    // The volume marker is drawn only over the volume area.
    controls->volume_level = 1.0f;
    const picture plain = frames(2, {200, height - 20});
    const picture marked = frames(2, {width - 10, height - 15});
    // Its top edge at 4 + 28 + 3 = 35 above the bottom, 4 from the right.
    int changed = 0;
    // The 15 columns are the marker's width. Its 6 rows run from height - 35 to height - 30, and
    // the loop takes one more row above and below.
    for (UINT y = height - 36; y < height - 28; ++y)
        for (UINT x = width - 19; x < width - 4; ++x) changed += plain.rgb(x, y) != marked.rgb(x, y);
    EXPECT_GT(changed, 0);
}

TEST_F(controls_render, the_tint_follows_the_fade_up_to_90_percent)
{
    const struct {
        float opacity;
        // White with the opacity as alpha, truncated: 0.5 * 255 = 127.5 gives 0x7F and 0.9 * 255 =
        // 229.5 gives 0xE5. Higher opacities keep 0xE5.
        DWORD colour;
    } cases[] = {{0.0f, 0x00FFFFFF}, {0.5f, 0x7FFFFFFF}, {0.9f, 0xE5FFFFFF}, {0.95f, 0xE5FFFFFF}, {1.0f, 0xE5FFFFFF}};
    for (const auto& c : cases) {
        // Set directly and without drawing a frame, since a frame would move the opacity by a
        // step.
        controls->opacity = c.opacity;
        controls->update_colours();
        for (control_element* e : controls->elements())
            for (const strip_vertex& v : e->shape->vertices) ASSERT_EQ(c.colour, v.diffuse) << c.opacity;
    }
}

TEST_F(controls_render, drawing_leaves_the_device_states_as_they_were)
{
    // States a video frame might have set, none of them the controls'.
    const struct {
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    } stage_states[] = {
        {D3DTSS_COLOROP, D3DTOP_ADD},          {D3DTSS_COLORARG1, D3DTA_TFACTOR}, {D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
        {D3DTSS_ALPHAARG1, D3DTA_SPECULAR},    {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    };
    for (const auto& s : stage_states) ASSERT_EQ(S_OK, device->SetTextureStageState(0, s.state, s.value));
    IDirect3DTexture9Ptr video = controls->white_texture;
    ASSERT_EQ(S_OK, device->SetTexture(0, video));

    // The pointer is in the bottom band, so these frames do draw; hidden bands would leave the
    // states untouched without proving anything.
    frames(3, {100, height - 10});

    for (const auto& s : stage_states) {
        DWORD value = 0;
        ASSERT_EQ(S_OK, device->GetTextureStageState(0, s.state, &value));
        EXPECT_EQ(s.value, value) << s.state;
    }
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(S_OK, device->GetTexture(0, &bound));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(video.GetInterfacePtr()), bound);
    // GetTexture adds a reference for the caller, and the raw pointer does not drop it by itself.
    if (bound != nullptr) bound->Release();
    ASSERT_EQ(S_OK, device->SetTexture(0, nullptr));

    // The world transform stays at the controls' own translation.
    D3DXMATRIX world;
    ASSERT_EQ(S_OK, device->GetTransform(D3DTS_WORLD, &world));
    // Vertices count from the window's bottom left corner. Moving them by minus half the size puts
    // the window's centre, (width / 2, height / 2), at the origin.
    EXPECT_EQ(-width / 2.0f, world._41);
    EXPECT_EQ(-height / 2.0f, world._42);
    EXPECT_EQ(0.0f, world._43);
}

TEST_F(controls_render, a_failing_frame_is_traced_and_leaves_the_states_alone)
{
    // Two frames raise the opacity above 0, so the failing frame below has something to draw.
    frames(2, {100, height - 10});
    ASSERT_EQ(S_OK, device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2));
    // Between a loss and the restore the strips have no buffers.
    for (control_element* e : controls->elements()) e->shape->invalidate_device_objects();

    test_support::debug_capture capture;
    // The failure must end inside the frame: an exception escaping from here would fail the test.
    frame();
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(1u, lines.size());
    // 80004003 is E_POINTER in hexadecimal. The text before it is the function's full signature,
    // so changing how render is declared changes this line as well.
    EXPECT_EQ("void __cdecl player_controls::render(void) 80004003", lines[0]);
    DWORD value = 0;
    ASSERT_EQ(S_OK, device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), value);

    // The next frames after the restore draw again.
    ASSERT_EQ(S_OK, controls->restore_device_objects());
    // Drops the line of the failed frame, so what is checked below comes from the two new frames.
    capture.clear();
    frames(2, {100, height - 10});
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(controls_render, without_a_device_drawing_is_refused)
{
    controls->delete_device_objects();
    try {
        controls->render();
        FAIL() << "no error raised";
    } catch (const _com_error& e) {
        // Here the error reaches the caller as an exception, unlike the missing buffers above,
        // which end as a traced line.
        EXPECT_EQ(D3DERR_INVALIDCALL, e.Error());
    }
}

TEST_F(controls_render, a_failing_strip_stops_the_device_operations_at_once)
{
    // A strip without a device cannot make its buffer; the first failure is
    // the result and the later strips are left as they were.
    controls->invalidate_device_objects();
    // Assigning null to the smart pointer also releases the strip's reference, so the device's
    // count stays balanced.
    controls->track.shape->device = nullptr;
    try {
        controls->restore_device_objects();
        FAIL() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_POINTER, e.Error());
    }
    // The panel comes before the track in the order of restoring and already has its buffer; the
    // thumb comes after it and was not reached.
    EXPECT_TRUE(controls->panel.shape->vertex_buffer);
    EXPECT_FALSE(controls->thumb.shape->vertex_buffer);
}

} // namespace
