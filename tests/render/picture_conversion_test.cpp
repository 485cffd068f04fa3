/*
 * Runs a table of frame, picture and client sizes through region_for and conversion_size and
 * compares the size chosen for the conversion. The picture's size is expected where it exceeds the
 * frame in neither direction and the client fits a 1920 by 1080 buffer. The other rows expect the
 * frame's own size, even when the picture, the client or the frame is empty.
 */
#include "render/picture_conversion.h"

#include <gtest/gtest.h>

namespace {

TEST(conversion_size, a_smaller_picture_shown_1_to_1_is_converted_at_its_size)
{
    const dimensions hd{1280, 720};
    const dimensions uhd{3840, 2160};
    const struct {
        const char* name;
        dimensions frame, picture, client;
        dimensions converted;
    } cases[] = {
        {"4K full screen", uhd, {1920, 1080}, {1920, 1080}, {1920, 1080}},
        {"4K in a window that fits, bars above and below", uhd, {1600, 900}, {1600, 960}, {1600, 900}},
        {"50 %", hd, {640, 360}, {640, 360}, {640, 360}},
        {"100 %", hd, hd, hd, hd},
        {"full screen, enlarged", hd, {1920, 1080}, {1920, 1080}, hd},
        {"200 %", {640, 480}, {1280, 960}, {1280, 960}, {640, 480}},
        {"widened by the aspect correction", {720, 480}, {853, 480}, {852, 480}, {720, 480}},
        {"narrower but taller", hd, {640, 1080}, {640, 1080}, hd},
        // The client crops it; the copy takes the part inside.
        {"4K behind a letterbox crop", uhd, {1920, 1080}, {1920, 800}, {1920, 1080}},
        // The region is smaller and Present stretches it onto the window.
        {"a client larger than the buffer", uhd, {2400, 1350}, {2400, 1350}, uhd},
        {"no picture", hd, {0, 0}, {640, 480}, hd},
        {"a client without area", hd, {640, 360}, {0, 0}, hd},
        {"no frame", {0, 0}, {640, 360}, {640, 360}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picture_placement placement;
        placement.picture = c.picture;
        placement.client = c.client;
        // The region is derived from the row's own client, so only a client beyond 1920 by 1080
        // parts the two: 2400 by 1350 is smaller than 3840 by 2160 both ways, yet keeps the
        // frame's size.
        placement.region = region_for(c.client, 1920, 1080);
        EXPECT_EQ(c.converted, conversion_size(c.frame, placement));
    }
}

} // namespace
