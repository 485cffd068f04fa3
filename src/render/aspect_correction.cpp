/*
 * Derives a width from the height in integer arithmetic, with the stored width as fallback.
 */
#include "render/aspect_correction.h"

#include <cstdint>
#include <limits>

int aspect_corrected_width(dimensions video_size, SIZE aspect_ratio)
{
    if (aspect_ratio.cx <= 0 || aspect_ratio.cy <= 0 || video_size.height <= 0) return video_size.width;
    // Multiplying first, in 64 bits, keeps the fraction: 576 at 16:9 gives 1024, not 576.
    const std::int64_t width = static_cast<std::int64_t>(video_size.height) * aspect_ratio.cx / aspect_ratio.cy;
    if (width <= 0 || width > std::numeric_limits<std::int32_t>::max()) return video_size.width;
    return static_cast<int>(width);
}
