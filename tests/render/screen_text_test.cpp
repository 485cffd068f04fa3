/*
 * The tests compute text pixels on the CPU first, checking the coverage raster, the outline radius
 * and the outlined colours as plain functions without a device. The fixture tests then give the
 * same requests to a screen_text on a real device, draw or blend it, and read the back buffer back
 * to compare. A request goes through set(), and the texture is made on the next draw() or
 * extent(), which builds() counts. Objects are created and then restored before drawing, and
 * invalidated and then deleted afterwards.
 */
#include "render/screen_text.h"

#include "device_fixture.h"
#include "render/frame_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using render_test::device_fixture;
using render_test::picture;

_COM_SMARTPTR_TYPEDEF(IDirect3DDevice9Ex, __uuidof(IDirect3DDevice9Ex));

namespace {

std::uint32_t alpha_of(std::uint32_t argb) { return argb >> 24; }
// Takes the blue byte for the whole colour, which holds only where all three channels are equal,
// as in white glyphs on black outlines over grey.
std::uint32_t grey_of(std::uint32_t argb) { return argb & 0xFF; }

// What blending a pixel with its alpha over a grey background gives.
unsigned over(std::uint32_t argb, unsigned background)
{
    const unsigned a = alpha_of(argb);
    // Adding 127 before the division rounds to the nearest value: white at alpha 128 over black is
    // (255 * 128 + 127) / 255 = 128.
    return (grey_of(argb) * a + background * (255 - a) + 127) / 255;
}

// One glyph pixel fully covered in the middle of a 7x7 image.
std::vector<std::uint8_t> dot(unsigned value)
{
    // Row-major, 49 = 7 * 7. The centre is index 24 with three empty pixels on every side, so a
    // rim of radius 2 fits and still leaves a clear column to check.
    std::vector<std::uint8_t> coverage(49, 0);
    coverage[3 * 7 + 3] = static_cast<std::uint8_t>(value);
    return coverage;
}

TEST(outlined_pixels, a_glyph_pixel_is_white_inside_a_black_rim_of_the_radius)
{
    // The rim reaches a little past the plain circle: at radius 2 the offset (2, 1) has squared
    // distance 5, more than 2 * 2, and is still in, while (2, 2) with 8 is out. A test of distance
    // against the bare radius would also lose the diagonal at radius 1.
    struct {
        int radius;
        int x, y;
        std::uint32_t expected;
    } const cases[] = {
        {1, 3, 3, 0xFFFFFFFF},  // the glyph
        {1, 4, 3, 0xFF000000},  // beside it: outline
        {1, 4, 4, 0xFF000000},  // the diagonal belongs to the 3x3 rim
        {1, 5, 3, 0x00000000},  // beyond the rim: nothing
        {2, 5, 3, 0xFF000000},
        {2, 5, 4, 0xFF000000},  // 2 across, 1 down: inside the disc
        {2, 5, 5, 0x00000000},  // the corner of the 5x5 square is not
        {2, 6, 3, 0x00000000},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint32_t> pixels = outlined_pixels(dot(255), 7, 7, c.radius);
        EXPECT_EQ(c.expected, pixels[c.y * 7 + c.x]) << "radius " << c.radius << " at " << c.x << "," << c.y;
    }
}

TEST(outlined_pixels, blended_over_any_picture_the_glyph_keeps_its_coverage_in_white)
{
    // A partly covered glyph pixel, alone and with a fully covered neighbour
    // (whose outline lies under it): over black it gives its coverage, over
    // white its outline darkens what it does not cover.
    for (unsigned coverage : {0u, 1u, 64u, 128u, 200u, 255u}) {
        std::vector<std::uint8_t> alone = dot(coverage);
        std::vector<std::uint8_t> beside = dot(coverage);
        beside[3 * 7 + 2] = 255;
        for (const std::vector<std::uint8_t>* image : {&alone, &beside}) {
            const std::uint32_t pixel = outlined_pixels(*image, 7, 7, 1)[3 * 7 + 3];
            EXPECT_NEAR(coverage, over(pixel, 0), 1.0) << coverage;
            // Only the fully covered neighbour puts an opaque outline under the pixel, hiding the
            // white completely. Alone, a partly covered pixel lets some of the background through,
            // so its value over white is not its coverage.
            if (image == &beside) {
                EXPECT_NEAR(coverage, over(pixel, 255), 1.0) << coverage;
            }
        }
    }
}

TEST(outline_radius, grows_with_the_text)
{
    // One pixel up to the notice's 18 and a little beyond; a subtitle's
    // larger text gets a wider one.
    EXPECT_EQ(1, outline_radius(11));
    EXPECT_EQ(1, outline_radius(18));
    EXPECT_EQ(1, outline_radius(23));
    // The values fit a sixteenth of the height, rounded: 23 / 16 = 1.44 gives 1, 24 / 16 = 1.5
    // gives 2 and 48 / 16 gives 3.
    EXPECT_EQ(2, outline_radius(24));
    EXPECT_EQ(3, outline_radius(48));
    // The radius does not fall below one, even for a height of zero.
    EXPECT_EQ(1, outline_radius(0));
}

text_request request(const wchar_t* text, int height, int wrap = 0, text_alignment alignment = text_alignment::left)
{
    text_request r;
    r.text = text;
    r.pixel_height = height;
    r.wrap_width = wrap;
    r.alignment = alignment;
    return r;
}

// The first and last columns with any coverage on the row band [top, bottom).
std::pair<int, int> inked_columns(const text_raster& r, int top, int bottom)
{
    // These starting values make a band without ink come back as {width, -1}, first greater than
    // last. The band itself is not checked, so bottom must not exceed the raster's height.
    int first = r.width, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.coverage[size_t(y) * r.width + x] != 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(rasterise_text, draws_the_glyphs_inside_the_margin)
{
    const text_raster r = rasterise_text(request(L"Volume 45 %", 18), 2);
    // Asserted rather than expected, since the loop below indexes the first and last rows and
    // would read outside an empty image.
    ASSERT_GT(r.width, 40);
    ASSERT_GT(r.height, 18);
    const std::pair<int, int> ink = inked_columns(r, 0, r.height);
    EXPECT_GE(ink.first, 2);
    // With a margin of 2 the last two columns, width - 2 and width - 1, stay blank, so ink may
    // reach width - 3 at most.
    EXPECT_LE(ink.second, r.width - 3);
    for (int x = 0; x < r.width; ++x) {
        EXPECT_EQ(0, r.coverage[x]);
        EXPECT_EQ(0, r.coverage[size_t(r.height - 1) * r.width + x]);
    }
    // Nothing to draw gives no image.
    EXPECT_EQ(0, rasterise_text(request(L"", 18), 2).width);
    EXPECT_EQ(0, rasterise_text(request(L"x", 0), 2).width);
}

TEST(rasterise_text, breaks_lines_and_wraps_at_the_width)
{
    const text_raster one = rasterise_text(request(L"first line second line", 16), 0);
    const text_raster two = rasterise_text(request(L"first line\nsecond line", 16), 0);
    // Room for the longer line with a little to spare, not for both.
    const int wrap = rasterise_text(request(L"second line", 16), 0).width + 4;
    // The wrap width is less than the whole text needs but enough for either half, so the only
    // fitting break is the space where the other request has its newline.
    const text_raster wrapped = rasterise_text(request(L"first line second line", 16, wrap), 0);
    // Two pixels of slack, as two lines need not be exactly twice as high as one: a single line of
    // 20 asks for at least 38.
    EXPECT_GE(two.height, 2 * one.height - 2);
    EXPECT_LT(two.width, one.width);
    EXPECT_EQ(two.height, wrapped.height);
    EXPECT_LE(wrapped.width, wrap);
}

TEST(rasterise_text, centres_a_shorter_line_under_a_longer_one)
{
    const wchar_t* const text = L"a much longer first line\nshort";
    const text_raster left = rasterise_text(request(text, 16, 0, text_alignment::left), 0);
    const text_raster centred = rasterise_text(request(text, 16, 0, text_alignment::centred), 0);
    // Alignment must not alter the image's width, which the longer line decides; the ink columns
    // of the two images can be compared only then.
    ASSERT_EQ(left.width, centred.width);
    // Each of the two lines takes about half the height, so the rows from here down hold only the
    // short one.
    const int half = left.height / 2;
    const std::pair<int, int> left_ink = inked_columns(left, half, left.height);
    const std::pair<int, int> centred_ink = inked_columns(centred, half, centred.height);
    EXPECT_LE(left_ink.first, 1);
    // Centred: as much room on either side, to a pixel or two.
    EXPECT_NEAR(centred_ink.first, centred.width - 1 - centred_ink.second, 2);
    // A line stretched over the full width would be symmetrical too; this rules that out.
    EXPECT_GT(centred_ink.first, left.width / 4);
}

class screen_text_test : public device_fixture {
protected:
    void SetUp() override
    {
        device_fixture::SetUp();
        // The same blend as over() computes: source times alpha plus background times the rest.
        // The expected pixels hold only with these states.
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
        const dimensions client{width, height};
        const D3DXMATRIX projection = frame_projection(client, frame_region{width, height});
        ASSERT_EQ(S_OK, device->SetTransform(D3DTS_PROJECTION, &projection));
        ASSERT_EQ(S_OK, text.create_device_objects(device));
        ASSERT_EQ(S_OK, text.restore_device_objects());
    }
    void TearDown() override
    {
        // The reverse of SetUp, and done before the base fixture tears down its own part.
        text.invalidate_device_objects();
        text.delete_device_objects();
        device_fixture::TearDown();
    }

    // GetBackBuffer adds a reference, which the smart pointer gives up when the caller is done;
    // one kept longer would make a device reset fail.
    IDirect3DSurface9Ptr back_buffer()
    {
        IDirect3DSurface9Ptr surface;
        EXPECT_EQ(S_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface));
        return surface;
    }

    picture draw_at(int x, int y, float alpha, D3DCOLOR background)
    {
        return draw_frame([&] { text.draw(x, y, dimensions{width, height}, alpha); }, background);
    }

    // The test framework builds a new fixture for each test, so builds() counts from zero every
    // time.
    screen_text text;
};

TEST_F(screen_text_test, lands_texel_for_pixel_where_it_is_placed)
{
    const text_request wanted = request(L"0:05:10 / 1:45:00", 18);
    text.set(wanted);
    // The expected image is made apart from the device. The margin equals the outline radius, so
    // the rim has room on every side.
    const text_raster raster = rasterise_text(wanted, outline_radius(18));
    const std::vector<std::uint32_t> pixels =
        outlined_pixels(raster.coverage, raster.width, raster.height, outline_radius(18));
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    ASSERT_EQ((dimensions{raster.width, raster.height}), text.extent());

    const int left = 13, top = 21;
    // Black shows the glyph's white but hides the outline, white shows the outline; a wrong colour
    // or alpha that one background conceals appears over the other.
    for (unsigned background : {0u, 255u}) {
        const picture shown = draw_at(left, top, 1.0f, D3DCOLOR_XRGB(background, background, background));
        int wrong = 0;
        // Runs one pixel past the image on each side, where the background must be untouched: a
        // quad shifted or stretched by a fraction of a pixel would bleed there.
        for (int y = -1; y <= raster.height; ++y)
            for (int x = -1; x <= raster.width; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < raster.width && y < raster.height;
                const unsigned expected = inside ? over(pixels[size_t(y) * raster.width + x], background) : background;
                const unsigned got = shown.rgb(left + x, top + y) & 0xFF;
                if (std::abs(static_cast<int>(got) - static_cast<int>(expected)) > 2) ++wrong;
            }
        EXPECT_EQ(0, wrong) << "over " << background;
    }
}

TEST_F(screen_text_test, fades_with_the_alpha_and_draws_nothing_at_none)
{
    text.set(request(L"Muted", 18));
    const dimensions size = text.extent();
    // The darkest pixel over white: the outline, at the strength asked.
    auto darkest = [&](float alpha) {
        const picture shown = draw_at(0, 0, alpha, 0xFFFFFFFF);
        unsigned lowest = 255;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) lowest = std::min(lowest, shown.rgb(x, y) & 0xFFu);
        return lowest;
    };
    EXPECT_LE(darkest(1.0f), 2u);
    // Black at half strength over white leaves 255 * 0.5 = 127.5.
    EXPECT_NEAR(128, static_cast<int>(darkest(0.5f)), 3);
    // 255 is also the value the search starts from, so this means something only because the first
    // check found dark pixels in the same area.
    EXPECT_EQ(255u, darkest(0.0f));
}

TEST_F(screen_text_test, makes_its_texture_only_when_the_text_changes)
{
    EXPECT_TRUE(text.set(request(L"1:23 / 10:00", 11)));
    for (int frame = 0; frame < 5; ++frame) draw_at(5, 5, 1.0f, 0xFF000000);
    EXPECT_EQ(1u, text.builds());
    EXPECT_FALSE(text.set(request(L"1:23 / 10:00", 11)));
    draw_at(5, 5, 1.0f, 0xFF000000);
    EXPECT_EQ(1u, text.builds());

    // Each request differs from the one before in a single field, in the order text, height, wrap
    // width and alignment, so a field left out of the comparison in set() fails its own step.
    const text_request changes[] = {request(L"1:24 / 10:00", 11), request(L"1:24 / 10:00", 12),
                                    request(L"1:24 / 10:00", 12, 50),
                                    request(L"1:24 / 10:00", 12, 50, text_alignment::centred)};
    std::uint32_t expected = 1;
    for (const text_request& changed : changes) {
        EXPECT_TRUE(text.set(changed));
        draw_at(5, 5, 1.0f, 0xFF000000);
        // A second draw at another alpha must reuse the texture, or every step of a fade would
        // rebuild it.
        draw_at(5, 5, 0.5f, 0xFF000000);
        EXPECT_EQ(++expected, text.builds());
    }
    // No text: no texture and nothing drawn.
    text.set(request(L"", 12));
    EXPECT_EQ((dimensions{0, 0}), text.extent());
    const picture shown = draw_at(0, 0, 1.0f, 0xFF000000);
    EXPECT_EQ(0u, shown.rgb(3, 3));
    EXPECT_EQ(expected, text.builds());
}

TEST_F(screen_text_test, is_made_again_after_the_device_objects_go)
{
    text.set(request(L"Repeat Track", 18));
    const dimensions size = text.extent();
    // Nothing has been drawn yet: asking for the extent was enough to make the texture.
    EXPECT_EQ(1u, text.builds());
    ASSERT_EQ(S_OK, text.invalidate_device_objects());
    ASSERT_EQ(S_OK, text.delete_device_objects());
    // Without a device there is nothing to draw with, and nothing is made.
    EXPECT_EQ((dimensions{0, 0}), text.extent());
    EXPECT_EQ(1u, text.builds());

    ASSERT_EQ(S_OK, text.create_device_objects(device));
    ASSERT_EQ(S_OK, text.restore_device_objects());
    // The text is not set again, so the request has to outlive the device objects.
    const picture shown = draw_at(0, 0, 1.0f, 0xFFFFFFFF);
    EXPECT_EQ(2u, text.builds());
    EXPECT_EQ(size, text.extent());
    unsigned lowest = 255;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) lowest = std::min(lowest, shown.rgb(x, y) & 0xFFu);
    EXPECT_LE(lowest, 2u);
}

// The back buffer filled with a picture, as the frame's copy leaves it.
void fill_back_buffer(IDirect3DDevice9* device, std::uint32_t (*colour)(int x, int y))
{
    IDirect3DSurface9Ptr memory, back_buffer;
    ASSERT_EQ(S_OK, device->CreateOffscreenPlainSurface(test_support::d3d_device::width, test_support::d3d_device::height,
                                                        D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, memory->LockRect(&locked, nullptr, 0));
    for (int y = 0; y < static_cast<int>(test_support::d3d_device::height); ++y) {
        // Pitch is in bytes and may be more than width * 4, so the row is found by bytes before
        // the cast to pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < static_cast<int>(test_support::d3d_device::width); ++x) row[x] = colour(x, y);
    }
    // The surface must be unlocked before UpdateSurface can read it.
    ASSERT_EQ(S_OK, memory->UnlockRect());
    ASSERT_EQ(S_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    ASSERT_EQ(S_OK, device->UpdateSurface(memory, nullptr, back_buffer, nullptr));
}

TEST_F(screen_text_test, blended_on_the_cpu_shows_the_pixels_the_quad_draws)
{
    using pattern = std::uint32_t (*)(int, int);
    const pattern white = [](int, int) -> std::uint32_t { return 0xFFFFFFFF; };
    const pattern black = [](int, int) -> std::uint32_t { return 0xFF000000; };
    // Colours apart in each channel, changing from pixel to pixel.
    const pattern patterned = [](int x, int y) -> std::uint32_t {
        // At (40, 100) red is 280 & 0xFF = 24, green 1300 & 0xFF = 20 and blue 4060 & 0xFF = 220,
        // so swapped channels or a shift by one pixel show up.
        return 0xFF000000u | (((x * 7) & 0xFF) << 16) | (((y * 13) & 0xFF) << 8) | (((x + y) * 29) & 0xFF);
    };
    struct {
        const char* name;
        pattern background;
        int x, y;
        float alpha;
    } const cases[] = {
        {"over white", white, 13, 21, 1.0f},
        {"over black", black, 13, 21, 1.0f},
        {"over a pattern", patterned, 13, 21, 1.0f},
        {"half faded, over a pattern", patterned, 40, 100, 0.5f},
        {"across the left and top edges", patterned, -9, -5, 1.0f},
        {"across the right and bottom edges", patterned, width - 30, height - 8, 1.0f},
    };
    text.set(request(L"Subtitle delay \u22120.3 s\nTwo lines, wrapped", 18));
    const dimensions client{width, height};
    for (const auto& c : cases) {
        fill_back_buffer(device, c.background);
        ASSERT_EQ(S_OK, device->BeginScene());
        text.draw(c.x, c.y, client, c.alpha);
        ASSERT_EQ(S_OK, device->EndScene());
        const picture drawn = render_test::read_back_buffer(device);
        // The quad has changed the back buffer, so the background is laid down again and both ways
        // start from the same pixels.
        fill_back_buffer(device, c.background);
        text.blend_onto(back_buffer(), c.x, c.y, client, c.alpha);
        const picture blended = render_test::read_back_buffer(device);
        ASSERT_EQ(drawn.pixels.size(), blended.pixels.size());
        int wrong = 0, changed = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Blue, green and red at shifts 0, 8 and 16. A pixel can therefore count up to
                // three times in wrong.
                for (int shift = 0; shift < 24; shift += 8) {
                    const int a = (drawn.rgb(x, y) >> shift) & 0xFF;
                    const int b = (blended.rgb(x, y) >> shift) & 0xFF;
                    if (std::abs(a - b) > 1) ++wrong;
                }
                // Guards against both ways drawing nothing, which would agree perfectly. The mask
                // drops the alpha that the background carries and rgb() is compared without.
                if (blended.rgb(x, y) != (c.background(x, y) & 0xFFFFFF)) ++changed;
            }
        EXPECT_EQ(0, wrong) << c.name;
        EXPECT_GT(changed, 20) << c.name;
    }
}

// The player makes an extended device where the system has one: it has no
// managed pool.
TEST_F(screen_text_test, is_made_on_an_extended_device_too)
{
    typedef HRESULT(WINAPI * create_ex_function)(UINT, IDirect3D9Ex**);
    // Looked up at run time, so the program also starts where d3d9.dll has no such export, and the
    // test is skipped there.
    const create_ex_function create_ex = reinterpret_cast<create_ex_function>(
        ::GetProcAddress(::GetModuleHandleW(L"d3d9.dll"), "Direct3DCreate9Ex"));
    if (create_ex == nullptr) GTEST_SKIP() << "no Direct3DCreate9Ex";
    IDirect3D9Ex* made = nullptr;
    ASSERT_EQ(S_OK, create_ex(D3D_SDK_VERSION, &made));
    IDirect3D9ExPtr extended;
    // Attach takes over the reference the call returned without adding another.
    extended.Attach(made);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window();
    parameters.Windowed = TRUE;
    IDirect3DDevice9ExPtr extended_device;
    // The display mode must be null for a windowed device.
    ASSERT_EQ(S_OK, extended->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window(), 0x844, &parameters, nullptr,
                                             &extended_device));
    screen_text on_extended;
    ASSERT_EQ(S_OK, on_extended.create_device_objects(extended_device));
    ASSERT_EQ(S_OK, on_extended.restore_device_objects());
    on_extended.set(request(L"Volume 45 %", 18));
    EXPECT_GT(on_extended.extent().width, 0);
    EXPECT_EQ(1u, on_extended.builds());
    // Released by hand while extended_device still holds the device, as no fixture does it for
    // this object.
    on_extended.invalidate_device_objects();
    on_extended.delete_device_objects();
}

} // namespace
