#include "render/picture_conversion.h"

#include <algorithm>
#include <cstdint>

namespace {

std::int64_t area(dimensions size) { return static_cast<std::int64_t>(size.width) * size.height; }

bool has_area(dimensions size) { return size.width > 0 && size.height > 0; }

} // namespace

dimensions conversion_size(dimensions frame, const picture_placement& placement, dimensions largest)
{
    const dimensions picture = placement.picture;
    const dimensions client = placement.client;
    if (!has_area(frame) || !has_area(picture) || picture == frame || placement.region.empty()) return frame;
    if (picture.width > largest.width || picture.height > largest.height) return frame;
    // A client larger than the buffer is drawn into a smaller region and
    // stretched by Present: the picture is never shown at its size there.
    if (static_cast<int>(placement.region.width) != client.width ||
        static_cast<int>(placement.region.height) != client.height)
        return frame;
    const dimensions visible{std::min(picture.width, client.width), std::min(picture.height, client.height)};
    return area(picture) <= area(frame) + area(visible) ? picture : frame;
}
