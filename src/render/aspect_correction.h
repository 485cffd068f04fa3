// The display width a frame's aspect ratio implies for the stored height.
#pragma once

#include "player/dimensions.h"
#include "utility/platform.h"

// height × cx ÷ cy, truncated toward zero. A ratio that cannot give a
// positive width that fits in 32 bits (a zero or negative side, an overflow)
// carries no usable information: the stored width is returned unchanged.
int aspect_corrected_width(dimensions video_size, SIZE aspect_ratio);
