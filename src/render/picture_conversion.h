// The size a video frame is converted to. The conversion from the mixer's
// YUV to RGB is a scaling copy anyway: made at the size the picture is
// shown at, the frame then reaches the back buffer as a plain copy of texels
// onto pixels instead of a textured quad, and a frame larger than its
// picture (4K in a 1080p window) is converted at the smaller size.
#pragma once

#include "player/dimensions.h"
#include "render/frame_geometry.h"

// Where a frame's picture is shown: its size, the client area it is centred
// in, and the client's share of the back buffer.
struct picture_placement {
    dimensions picture{0, 0};
    dimensions client{0, 0};
    frame_region region{0, 0};
};

// The picture's size when converting the frame to it pays: its texture is
// within `largest`, the client area is presented 1:1 (not larger than the
// buffer), and the pixels converted are no more than those the other way
// costs, the frame converted at its own size and the visible part drawn as
// a quad (a picture within the client area always pays; one cropped by the
// client, as a letterbox preset or an odd width crop it, pays while it is
// not much larger than what shows). Otherwise the frame's own size, drawn
// scaled.
dimensions conversion_size(dimensions frame, const picture_placement& placement, dimensions largest);
