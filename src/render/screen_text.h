// Text over the picture: a string (UTF-16, lines broken at "\n" and wrapped
// at a pixel width) at a pixel height, drawn white over a dark outline so
// that it reads over white and black pictures alike. GDI draws it once into
// memory; the image goes into a texture drawn texel for pixel, whatever the
// strength it fades at. The texture is made again only when the text, the
// height, the wrap width or the alignment changes, and after the device
// objects were let go.
#pragma once

#include "player/dimensions.h"
#include "render/direct3d_object.h"
#include "render/strip.h"
#include "utility/com_ptr.h"

#include <cstdint>
#include <string>
#include <vector>

enum class text_alignment { left, centred };

struct text_request {
    std::wstring text;
    int pixel_height = 0;
    // Lines longer than this many pixels wrap at a word; 0 wraps nothing.
    int wrap_width = 0;
    text_alignment alignment = text_alignment::left;
    bool operator==(const text_request& other) const
    {
        return text == other.text && pixel_height == other.pixel_height && wrap_width == other.wrap_width
               && alignment == other.alignment;
    }
    bool operator!=(const text_request& other) const { return !(*this == other); }
};

// How far the outline reaches beyond the glyphs, in pixels.
int outline_radius(int pixel_height);

// The glyphs' coverage (0..255, `width` x `height`, row by row) made into
// A8R8G8B8 pixels: white glyphs over their coverage spread by `radius`
// pixels in black. The colour is straight, not premultiplied: blended with
// the source's alpha over a picture, a pixel gives the outline over the
// picture and the glyph over both.
std::vector<std::uint32_t> outlined_pixels(const std::vector<std::uint8_t>& coverage, int width, int height,
                                           int radius);

// Blends `width` x `height` pixels of outlined_pixels() over a picture's
// X8R8G8B8 pixels (strides in pixels), with their alpha scaled by `strength`
// (0..255): the arithmetic of the device's SRCALPHA / INVSRCALPHA blend of
// the texture modulated by a white diffuse of that alpha.
void blend_text_pixels(const std::uint32_t* text, int text_stride, std::uint32_t* picture, int picture_stride,
                       int width, int height, unsigned strength);

// The glyphs of a request drawn by GDI, grey-antialiased, with `margin`
// empty pixels on every side.
struct text_raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};
text_raster rasterise_text(const text_request& request, int margin);

class screen_text : public direct3d_object {
public:
    screen_text();

    HRESULT create_device_objects(IDirect3DDevice9* device) override;
    HRESULT restore_device_objects() override;
    HRESULT invalidate_device_objects() override;
    HRESULT delete_device_objects() override;

    // The text to show from now on; true when it differs from the last one
    // (the next extent or draw makes the texture again).
    bool set(const text_request& request);
    const text_request& request() const { return wanted; }
    // The image's size in pixels, outline included ({0, 0} for an empty text
    // or without a device); makes the texture when it is due.
    dimensions extent();
    // Draws the image with its top-left corner on client pixel (x, y) of a
    // `client`-sized frame (the scene's projection: client pixels, origin at
    // the centre, y upwards), at `alpha` (0..1) of its strength.
    void draw(int x, int y, dimensions client, float alpha);
    // The same as draw(), done on the CPU instead of by a draw call: the
    // rectangle the image covers on `target` (the back buffer, client pixels
    // from its top-left corner) is copied out, read back, blended and put
    // back. Under Wine's software rasteriser any draw call adds a scene of
    // its own to a frame that only copies the picture; these copies do not.
    void blend_onto(IDirect3DSurface9* target, int x, int y, dimensions client, float alpha);
    // How many times a texture was made.
    std::uint32_t builds() const { return build_count; }

private:
    void build();

    IDirect3DDevice9Ptr device;
    strip quad;
    IDirect3DTexture9Ptr texture;
    // The image for blend_onto(), and its render target and system-memory
    // copy of the covered rectangle, kept while the rectangle keeps its size.
    std::vector<std::uint32_t> pixels;
    IDirect3DSurface9Ptr patch_target;
    IDirect3DSurface9Ptr patch_memory;
    text_request wanted;
    // Whether `texture` and `size` show `wanted` (no texture for no text).
    bool built = false;
    dimensions size{0, 0};
    std::uint32_t build_count = 0;
};
