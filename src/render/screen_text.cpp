/*
 * Turns a text request into white glyphs with a dark outline and puts them on the frame. GDI draws
 * the text into a bitmap, its grey levels become coverage, and outlined_pixels() makes ARGB pixels
 * of them, kept both as a texture for draw() and in memory for blend_onto(). set() just records
 * the request; the image is made by build() the first time extent() is asked, which both ways of
 * drawing do first. Losing the device objects marks the image as not built, so the same request is
 * rasterised again later.
 */
#include "render/screen_text.h"

#include "render/stage_state_guard.h"
#include "utility/com_error.h"
#include "utility/scope_guard.h"

#include <algorithm>
#include <cstring>

namespace {

// Larger than any text the player shows, within every device's limits.
const int largest_image = 4096;

DWORD alignment_flags(text_alignment alignment) { return alignment == text_alignment::centred ? DT_CENTER : DT_LEFT; }

} // namespace

// Grows by one for every 24 pixels of height: 20 gives 1, 24 gives 2, 48 gives 3. build() passes
// the same radius as the raster's margin, so the outline has room on every side.
int outline_radius(int pixel_height) { return 1 + std::max(pixel_height, 0) / 24; }

// Each pixel takes the strongest coverage within `radius` as its outline, so the work grows with
// the square of the radius. The colours are not premultiplied: blend_text_pixels() multiplies them
// by alpha itself.
std::vector<std::uint32_t> outlined_pixels(const std::vector<std::uint8_t>& coverage, int width, int height,
                                           int radius)
{
    std::vector<std::uint32_t> pixels(coverage.size(), 0);
    // A disc with its rim pixels: radius 1 is the 3x3 square.
    const int reach = radius * radius + radius;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned outline = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int row = y + dy;
                if (row < 0 || row >= height) continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int column = x + dx;
                    // With radius 2 the limit is 6: the offset (2, 1) gives 5 and counts, (2, 2)
                    // gives 8 and does not.
                    if (column < 0 || column >= width || dx * dx + dy * dy > reach) continue;
                    outline = std::max<unsigned>(outline, coverage[size_t(row) * width + column]);
                }
            }
            const unsigned glyph = coverage[size_t(y) * width + x];
            // The glyph over the outline: alpha a = 1 - (1 - o)(1 - g), and
            // a colour c with c * a = g, so that blending gives g in white.
            const unsigned alpha = 255 - (255 - outline) * (255 - glyph) / 255;
            // Outline 200 and glyph 100 give alpha 222 and grey 115; blended over black that is
            // 100 again, the glyph's own coverage. Where both are 0 alpha is 0 too, and the
            // division is avoided.
            const unsigned grey = alpha == 0 ? 0 : std::min(255u, (glyph * 255 + alpha / 2) / alpha);
            pixels[size_t(y) * width + x] = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
        }
    }
    return pixels;
}

// Both strides count pixels, not bytes. Nothing is clipped here: the caller passes a width and
// height that fit both images, and a strength of 0 to 255.
void blend_text_pixels(const std::uint32_t* text, int text_stride, std::uint32_t* picture, int picture_stride,
                       int width, int height, unsigned strength)
{
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = text + size_t(y) * text_stride;
        std::uint32_t* onto = picture + size_t(y) * picture_stride;
        for (int x = 0; x < width; ++x) {
            // Adding 127 rounds the division: a text alpha of 128 at strength 128 gives 64.
            const unsigned alpha = ((from[x] >> 24) * strength + 127) / 255;
            if (alpha == 0) continue;
            // A pixel the text touches comes out opaque, whatever its top byte was; one with alpha
            // 0 was skipped above and keeps it.
            std::uint32_t blended = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const unsigned source = (from[x] >> shift) & 0xFF;
                const unsigned below = (onto[x] >> shift) & 0xFF;
                // Continuing with alpha 64, white (255) over a picture value of 100 gives 139.
                blended |= ((source * alpha + below * (255 - alpha) + 127) / 255) << shift;
            }
            onto[x] = blended;
        }
    }
}

// Returns a raster of size 0 when there is nothing to draw and throws when a GDI object cannot be
// made. The guards undo the steps in reverse, so the font and the bitmap are deselected before
// they are deleted, as GDI requires, and the DC goes last.
text_raster rasterise_text(const text_request& request, int margin)
{
    text_raster raster;
    if (request.text.empty() || request.pixel_height <= 0) return raster;

    HDC dc = ::CreateCompatibleDC(nullptr);
    if (dc == nullptr) _com_issue_error(E_FAIL);
    utility::scope_guard delete_dc(::DeleteDC, dc);
    // Tahoma is a font of every Windows and of Wine's own; grey
    // antialiasing gives coverage a picture can show through.
    HFONT font = ::CreateFontW(-request.pixel_height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                               CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, L"Tahoma");
    if (font == nullptr) _com_issue_error(E_FAIL);
    utility::scope_guard delete_font(::DeleteObject, font);
    HGDIOBJ old_font = ::SelectObject(dc, font);
    utility::scope_guard put_font_back(::SelectObject, dc, old_font);

    // Without DT_NOPREFIX an ampersand in the text would vanish and underline the next letter.
    const UINT flags = DT_NOPREFIX | DT_EXPANDTABS | alignment_flags(request.alignment)
                       | (request.wrap_width > 0 ? DT_WORDBREAK : 0);
    const int text_length = static_cast<int>(request.text.size());
    // DT_CALCRECT draws nothing and fits this rectangle to the text: it extends the bottom by the
    // lines needed, and widens it when a single word is wider than the wrap width.
    RECT bounds = {0, 0, request.wrap_width > 0 ? request.wrap_width : largest_image, 0};
    ::DrawTextW(dc, request.text.c_str(), text_length, &bounds, flags | DT_CALCRECT);
    // The margins come off the limit, so the finished image stays within it: with a margin of 3
    // the text may take 4090 pixels, and 4096 with both sides.
    const int text_width = std::min<int>(bounds.right - bounds.left, largest_image - 2 * margin);
    const int text_height = std::min<int>(bounds.bottom - bounds.top, largest_image - 2 * margin);
    if (text_width <= 0 || text_height <= 0) return raster;

    raster.width = text_width + 2 * margin;
    raster.height = text_height + 2 * margin;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = raster.width;
    info.bmiHeader.biHeight = -raster.height;  // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) _com_issue_error(E_OUTOFMEMORY);
    utility::scope_guard delete_bitmap(::DeleteObject, bitmap);
    HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
    utility::scope_guard put_bitmap_back(::SelectObject, dc, old_bitmap);

    const size_t count = size_t(raster.width) * raster.height;
    // Rows of 32-bit pixels need no padding, so the bitmap is one block of count * 4 bytes and can
    // be read below with a single index.
    std::memset(bits, 0, count * 4);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    RECT place = {margin, margin, margin + text_width, margin + text_height};
    ::DrawTextW(dc, request.text.c_str(), text_length, &place, flags);
    ::GdiFlush();

    // White on black: any channel is the coverage.
    const std::uint32_t* drawn = static_cast<const std::uint32_t*>(bits);
    raster.coverage.resize(count);
    for (size_t i = 0; i < count; ++i) raster.coverage[i] = static_cast<std::uint8_t>((drawn[i] >> 8) & 0xFF);
    return raster;
}

screen_text::screen_text() : quad(4) {}

HRESULT screen_text::create_device_objects(IDirect3DDevice9* d)
{
    device = d;
    return quad.create_device_objects(d);
}

HRESULT screen_text::restore_device_objects() { return quad.restore_device_objects(); }

// The texture and the patch's render target lie in the default pool and have to go before a device
// reset. The request stays, so the next extent() builds the same text again without another set().
HRESULT screen_text::invalidate_device_objects()
{
    texture = nullptr;
    patch_target = nullptr;
    patch_memory = nullptr;
    built = false;
    return quad.invalidate_device_objects();
}

HRESULT screen_text::delete_device_objects()
{
    texture = nullptr;
    patch_target = nullptr;
    patch_memory = nullptr;
    built = false;
    quad.delete_device_objects();
    device = nullptr;
    return S_OK;
}

// True when the request differs from the last one. The old image is not freed here but at the
// start of the next build().
bool screen_text::set(const text_request& request)
{
    if (request == wanted) return false;
    wanted = request;
    built = false;
    return true;
}

// Size of the image with its outline margins, not of the bare text; 0x0 when there is no text, no
// device or the build failed.
dimensions screen_text::extent()
{
    if (!built) build();
    return size;
}

void screen_text::build()
{
    texture = nullptr;
    pixels.clear();
    size = dimensions{0, 0};
    // Returns with `built` still false, so the text is made once a device is there.
    if (!device) return;
    // Tried once per text and device: a text that cannot be drawn stays out.
    built = true;
    const int radius = outline_radius(wanted.pixel_height);
    const text_raster raster = rasterise_text(wanted, radius);
    if (raster.width == 0 || raster.height == 0) return;
    ++build_count;
    std::vector<std::uint32_t> made_pixels = outlined_pixels(raster.coverage, raster.width, raster.height, radius);

    // Written in system memory and copied into the default pool: an
    // extended device has no managed pool.
    IDirect3DTexture9Ptr staging, made;
    utility::com_check(device->CreateTexture(raster.width, raster.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                             &staging, nullptr));
    D3DLOCKED_RECT locked;
    utility::com_check(staging->LockRect(0, &locked, nullptr, 0));
    // Copied row by row because the texture's pitch may be larger than the width times 4.
    for (int y = 0; y < raster.height; ++y)
        std::memcpy(static_cast<unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch,
                    made_pixels.data() + size_t(y) * raster.width, size_t(raster.width) * 4);
    utility::com_check(staging->UnlockRect(0));
    utility::com_check(device->CreateTexture(raster.width, raster.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                             &made, nullptr));
    utility::com_check(device->UpdateTexture(staging, made));
    // The members are set after every call has succeeded. A throw above leaves the size at 0x0,
    // and both ways of drawing then skip the text.
    texture = made;
    pixels = std::move(made_pixels);
    size = dimensions{raster.width, raster.height};
}

// Takes the upper left corner in client pixels with y down, while the scene has its origin in the
// middle and y up. In an 800x600 client, (10, 20) becomes left -390 and top 280.
void screen_text::draw(int x, int y, dimensions client, float alpha)
{
    if (extent().width == 0 || !texture || !quad.vertex_buffer) return;
    const DWORD strength = static_cast<DWORD>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    if (strength == 0) return;

    // Whole client pixels: each texel lands on one pixel.
    const float left = static_cast<float>(x) - static_cast<float>(client.width) * 0.5f;
    const float top = static_cast<float>(client.height) * 0.5f - static_cast<float>(y);
    const float right = left + static_cast<float>(size.width);
    const float bottom = top - static_cast<float>(size.height);
    // White with the strength as its alpha: an alpha of 0.5 gives 128.
    const DWORD colour = (strength << 24) | 0xFFFFFFu;
    const float corners[4][4] = {{left, bottom, 0, 1}, {left, top, 0, 0}, {right, bottom, 1, 1}, {right, top, 1, 0}};
    for (int i = 0; i < 4; ++i)
        quad.vertices[i] = strip_vertex{corners[i][0], corners[i][1], 0.0f, colour, corners[i][2], corners[i][3]};
    quad.update_vertex_buffer();

    stage_state_guard restore(device);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The corners are final positions already; the translation draw_picture() leaves in the world
    // transform would shift them.
    utility::com_check(device->SetTransform(D3DTS_WORLD, &identity));
    // Texture times vertex colour: white keeps the texture's colours, and the vertex alpha fades
    // the whole text evenly.
    utility::com_check(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
    utility::com_check(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE));
    utility::com_check(device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE));
    utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE));
    utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
    utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE));
    quad.draw(texture);
}

// Reads the covered part of the target back into system memory, blends the text over it on the CPU
// and writes that part back.
void screen_text::blend_onto(IDirect3DSurface9* target, int x, int y, dimensions client, float alpha)
{
    if (extent().width == 0 || pixels.empty() || target == nullptr) return;
    const unsigned strength = static_cast<unsigned>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    if (strength == 0) return;

    // The part of the image inside the client area and the target.
    D3DSURFACE_DESC description;
    utility::com_check(target->GetDesc(&description));
    if (description.Format != D3DFMT_X8R8G8B8 && description.Format != D3DFMT_A8R8G8B8) {
        // Pixels the blend cannot read: the quad in a scene of its own.
        utility::com_check(device->BeginScene());
        IDirect3DDevice9* drawing = device.GetInterfacePtr();
        utility::scope_guard end_scene([drawing] { drawing->EndScene(); });
        draw(x, y, client, alpha);
        return;
    }
    // An x of -5 with an image 100 wide covers 0 to 95 in a larger client; the 5 hidden columns
    // are skipped below when reading the text.
    const RECT covered = {std::max(x, 0), std::max(y, 0),
                          std::min({x + size.width, client.width, static_cast<int>(description.Width)}),
                          std::min({y + size.height, client.height, static_cast<int>(description.Height)})};
    const int w = covered.right - covered.left;
    const int h = covered.bottom - covered.top;
    if (w <= 0 || h <= 0) return;

    D3DSURFACE_DESC patch;
    if (patch_target) utility::com_check(patch_target->GetDesc(&patch));
    // Without a target `patch` has not been filled in, and the first test keeps it from being
    // read. A text that moves without changing its visible size reuses both surfaces.
    if (!patch_target || static_cast<int>(patch.Width) != w || static_cast<int>(patch.Height) != h
        || patch.Format != description.Format) {
        patch_target = nullptr;
        patch_memory = nullptr;
        utility::com_check(device->CreateRenderTarget(w, h, description.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                      &patch_target, nullptr));
        utility::com_check(device->CreateOffscreenPlainSurface(w, h, description.Format, D3DPOOL_SYSTEMMEM,
                                                               &patch_memory, nullptr));
    }
    // Same format, same size: plain copies of memory, no scene.
    const RECT whole = {0, 0, w, h};
    // GetRenderTargetData() copies a whole render target into a system memory surface of equal
    // size and format, so the covered part is first cut out into one of its own.
    utility::com_check(device->StretchRect(target, &covered, patch_target, &whole, D3DTEXF_NONE));
    utility::com_check(device->GetRenderTargetData(patch_target, patch_memory));
    D3DLOCKED_RECT locked;
    utility::com_check(patch_memory->LockRect(&locked, nullptr, 0));
    {
        // The inner block unlocks the surface before UpdateSurface() reads it, and also when
        // something throws.
        IDirect3DSurface9* memory = patch_memory.GetInterfacePtr();
        utility::scope_guard unlock([memory] { memory->UnlockRect(); });
        const int skipped_x = covered.left - x;
        const int skipped_y = covered.top - y;
        // The pitch is in bytes and a pixel takes 4, hence the division.
        blend_text_pixels(pixels.data() + size_t(skipped_y) * size.width + skipped_x, size.width,
                          static_cast<std::uint32_t*>(locked.pBits), locked.Pitch / 4, w, h, strength);
    }
    // The visible part's corner, not (x, y), which may lie outside the target.
    const POINT at = {covered.left, covered.top};
    utility::com_check(device->UpdateSurface(patch_memory, nullptr, target, &at));
}
