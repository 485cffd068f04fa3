#include "render/picture_conversion.h"

namespace {

bool has_area(dimensions size) { return size.width > 0 && size.height > 0; }

} // namespace

dimensions conversion_size(dimensions frame, const picture_placement& placement)
{
    const dimensions picture = placement.picture;
    if (!has_area(frame) || !has_area(picture) || placement.region.empty()) return frame;
    // Wine's filtered conversion of a YUV frame to a larger size smears the
    // colours at their edges: only a smaller picture is converted at its size.
    if (picture.width > frame.width || picture.height > frame.height) return frame;
    // A client larger than the buffer is drawn into a smaller region and
    // stretched by Present: the picture is never shown at its size there.
    if (static_cast<int>(placement.region.width) != placement.client.width ||
        static_cast<int>(placement.region.height) != placement.client.height)
        return frame;
    return picture;
}
