/*
 * Works out, in whole pixels, where a centred picture lands in the client area and which part of
 * the back buffer a frame uses. The region comes first, since the projection, margins and copies
 * are all measured against it. Margins and both copies take the picture's corner from one shared
 * rounding rule, so cleared bars and copied pixels meet without gap or overlap. The functions keep
 * no state.
 */
#include "render/frame_geometry.h"

#include <algorithm>
#include <cmath>

frame_region region_for(dimensions client, UINT buffer_width, UINT buffer_height)
{
    // Tested before the casts: a negative size turned into UINT would become huge and be cut to
    // the full buffer instead of giving an empty region.
    if (client.width <= 0 || client.height <= 0) return frame_region{0, 0};
    return frame_region{std::min(static_cast<UINT>(client.width), buffer_width),
                        std::min(static_cast<UINT>(client.height), buffer_height)};
}

D3DXMATRIX frame_projection(dimensions client, frame_region region)
{
    const float width = static_cast<float>(client.width);
    const float height = static_cast<float>(client.height);
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, width, height, 0.0f, 1.0f);
    // Direct3D 9 puts pixel centres on whole coordinates, half a pixel off
    // the texel grid: moving the scene left and up by half a pixel makes a
    // texel drawn at its size land on exactly one pixel.
    D3DXMATRIX shift;
    // Half a region pixel expressed in client pixels, so the region must not be empty: both its
    // sides are divisors. The shift stands left of the projection because it applies first, while
    // coordinates are still client pixels.
    D3DXMatrixTranslation(&shift, -0.5f * width / static_cast<float>(region.width),
                          0.5f * height / static_cast<float>(region.height), 0.0f);
    return shift * ortho;
}

float centred_start(int client, int size)
{
    // Floor rather than integer division, which would round a negative difference towards zero:
    // client 4 and size 7 give -2, not -1.
    const int before = static_cast<int>(std::floor((client - size) / 2.0));
    return static_cast<float>(before) - static_cast<float>(client) * 0.5f;
}

LONG picture_start(int client, int size)
{
    // Undoes the centre offset, leaving the whole number: client 5 and size 2 give -1.5 + 2.5 = 1.
    return static_cast<LONG>(centred_start(client, size) + static_cast<float>(client) * 0.5f);
}

std::vector<D3DRECT> margins_of(dimensions client, dimensions picture, frame_region region)
{
    std::vector<D3DRECT> margins;
    if (region.empty()) return margins;
    const LONG width = static_cast<LONG>(region.width);
    const LONG height = static_cast<LONG>(region.height);
    if (width != client.width || height != client.height || picture.width <= 0 || picture.height <= 0) {
        margins.push_back(D3DRECT{0, 0, width, height});
        return margins;
    }
    // The picture's pixels, as centred_start places them (y downwards here).
    const LONG x = picture_start(client.width, picture.width);
    const LONG y = picture_start(client.height, picture.height);
    // A picture larger than the client starts at a negative x or y; clamping keeps the bands
    // inside the region.
    const LONG left = std::clamp<LONG>(x, 0, width);
    const LONG top = std::clamp<LONG>(y, 0, height);
    const LONG right = std::clamp<LONG>(x + picture.width, 0, width);
    const LONG bottom = std::clamp<LONG>(y + picture.height, 0, height);
    // Top and bottom span the full width, the sides only the rows between, so no pixel is cleared
    // twice. A 1440 × 1080 picture in 1920 × 1080 leaves columns 0 to 240 and 1680 to 1920.
    const D3DRECT bands[] = {
        {0, 0, width, top},
        {0, bottom, width, height},
        {0, top, left, bottom},
        {right, top, width, bottom},
    };
    for (const D3DRECT& r : bands)
        if (r.x2 > r.x1 && r.y2 > r.y1) margins.push_back(r);
    return margins;
}

std::optional<picture_copy> unscaled_copy(dimensions client, dimensions picture, dimensions texture,
                                          frame_region region)
{
    if (region.empty() || picture.width <= 0 || picture.height <= 0) return std::nullopt;
    if (picture.width != texture.width || picture.height != texture.height) return std::nullopt;
    const LONG width = static_cast<LONG>(region.width);
    const LONG height = static_cast<LONG>(region.height);
    if (width != client.width || height != client.height) return std::nullopt;
    const LONG x = picture_start(client.width, picture.width);
    const LONG y = picture_start(client.height, picture.height);
    // Cropped to the region, then moved back by the picture's start to find the texels: client
    // width 800 and picture width 1000 give x = -100, target 0 to 800, source 100 to 900.
    const RECT target = {std::max<LONG>(x, 0), std::max<LONG>(y, 0), std::min<LONG>(x + picture.width, width),
                         std::min<LONG>(y + picture.height, height)};
    if (target.right <= target.left || target.bottom <= target.top) return std::nullopt;
    const RECT source = {target.left - x, target.top - y, target.right - x, target.bottom - y};
    return picture_copy{source, target};
}

std::optional<picture_copy> scaled_copy(dimensions client, dimensions picture, dimensions texture,
                                        frame_region region)
{
    if (region.empty() || picture.width <= 0 || picture.height <= 0 || texture.width <= 0 || texture.height <= 0)
        return std::nullopt;
    if (picture.width == texture.width && picture.height == texture.height) return std::nullopt;
    if (static_cast<LONG>(region.width) != client.width || static_cast<LONG>(region.height) != client.height)
        return std::nullopt;
    // With larger pictures gone, x and y cannot be negative and the target lies wholly inside the
    // region.
    if (picture.width > client.width || picture.height > client.height) return std::nullopt;
    const LONG x = picture_start(client.width, picture.width);
    const LONG y = picture_start(client.height, picture.height);
    return picture_copy{RECT{0, 0, texture.width, texture.height}, RECT{x, y, x + picture.width, y + picture.height}};
}
