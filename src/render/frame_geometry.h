// How a frame maps the scene onto the back buffer's pixels. The back buffer
// has the display mode's size; a frame uses only its top-left region the
// size of the client area, which Present copies onto the window 1:1.
#pragma once

#include "player/dimensions.h"
#include "utility/platform.h"

#include <d3dx9.h>

#include <optional>
#include <vector>

struct frame_region {
    UINT width;
    UINT height;
    bool empty() const { return width == 0 || height == 0; }
};

// The region a frame of a `client`-sized window is drawn into. A client
// larger than the buffer gets the largest region that fits (the scene is
// drawn whole into it and Present stretches it onto the window); a client
// without area gets an empty region: there is nothing to draw.
frame_region region_for(dimensions client, UINT buffer_width, UINT buffer_height);

// Orthographic, in client pixels, origin at the client's centre, y upwards,
// shifted by half a region pixel so that texel centres meet pixel centres.
D3DXMATRIX frame_projection(dimensions client, frame_region region);

// Where an extent of `size` pixels starts when it is centred in a client
// extent of `client` pixels, in scene units from the client's centre: on a
// whole pixel, with an odd leftover pixel after it.
float centred_start(int client, int size);
// The same in client pixels from the client's edge (y downwards for rows):
// where everything placed on the picture measures from.
LONG picture_start(int client, int size);

// The parts of the region that a `picture`-sized opaque picture, centred as
// the scene centres it, leaves uncovered: what a frame has to clear. The
// whole region when the client is larger than the buffer (the picture is
// stretched there, and its edges fall between pixels).
std::vector<D3DRECT> margins_of(dimensions client, dimensions picture, frame_region region);

// A picture shown at its texture's size is a plain copy of texels onto
// pixels: the part of the texture inside the region, and where it lands
// (both in pixels, y downwards). None when the picture is scaled, when the
// client is larger than the buffer (Present stretches the region there), or
// when nothing of it is inside the region.
struct picture_copy {
    RECT source;
    RECT target;
};
std::optional<picture_copy> unscaled_copy(dimensions client, dimensions picture, dimensions texture,
                                          frame_region region);

// A picture of another size than its texture, wholly inside the client
// area, is a filtered copy of the whole texture onto the picture's pixels
// (the quad would draw the same). None when it is not scaled, when the client
// crops it (a copy cannot start between texels), or when the client is
// larger than the buffer.
std::optional<picture_copy> scaled_copy(dimensions client, dimensions picture, dimensions texture,
                                        frame_region region);
