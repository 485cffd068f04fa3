// The size a video frame is converted to. The conversion from the mixer's
// YUV to RGB is a copy that can scale: made at the size a smaller picture is
// shown at (4K in a 1080p window, 50 %), it converts fewer pixels, and the
// frame then reaches the back buffer as a plain copy of texels onto pixels.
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

// The picture's size when it is no larger than the frame either way and the
// client area is presented 1:1 (not larger than the buffer): converting to
// it costs less than converting at the frame's size, and the picture then
// reaches the back buffer as a copy, also when the client crops it.
// Otherwise the frame's own size, shown scaled.
dimensions conversion_size(dimensions frame, const picture_placement& placement);
