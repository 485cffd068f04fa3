/*
 * Feeds event codes to trace_media_event with a string stream, and checks the exact line written
 * and the result, which is true only for EC_COMPLETE among the codes tried.
 */
#include "player/media_events.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(media_events, names_sizes_and_unknown_codes)
{
    // `first` is the event's first parameter. For a size change it packs the width in the low word
    // and the height in the high word: in 0x01E00280, 0x0280 is 640 and 0x01E0 is 480.
    struct {
        long code;
        LONG_PTR first;
        const char* line;
        bool completes;
    } cases[] = {
        {0x01, 0, "EC_COMPLETE\n", true},
        {0x0A, 0x01E00280, "EC_VIDEO_SIZE_CHANGED: 640 x 480\n", false},
        {0x0E, 0, "EC_PAUSED\n", false},
        {0x10, 0, "EC_OPENING_FILE\n", false},
        {0x1F, 0, "EC_DEVICE_LOST\n", false},
        {0x24, 0, "EC_STEP_COMPLETE\n", false},
        {0x32, 0, "EC_STATE_CHANGE\n", false},
        {0x50, 0, "EC_GRAPH_CHANGED\n", false},
        {0x51, 0, "EC_CLOCK_UNSET\n", false},
        {0x53, 0, "EC_VMR_RENDERDEVICE_SET\n", false},
        {0x57, 0, "EC_CODECAPI_EVENT\n", false},
        {0x101, 0, "EC_DVD_DOMAIN_CHANGE\n", false},
        {0x11B, 0, "EC_DVD_KARAOKE_MODE\n", false},
        {0x251, 0, "EC_WMT_INDEX_EVENT\n", false},
        {0x252, 0, "EC_WMT_EVENT\n", false},
        {0x300, 0, "EC_BUILT\n", false},
        {0x301, 0, "EC_UNBUILT\n", false},
        {0x52, 0, "unknown event: 82\n", false},
        {0x20, 0, "unknown event: 32\n", false},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(c.completes, trace_media_event(out, c.code, c.first)) << c.code;
        EXPECT_EQ(c.line, out.str()) << c.code;
    }
}

TEST(media_events, an_unknown_code_prints_in_the_streams_current_base)
{
    std::ostringstream hex_out;
    // The code 0x0F is 15, printed as "f" here and as "15" on a fresh stream.
    hex_out << std::hex;
    trace_media_event(hex_out, 0x0F, 0);
    EXPECT_EQ("unknown event: f\n", hex_out.str());
    std::ostringstream dec_out;
    trace_media_event(dec_out, 0x0F, 0);
    EXPECT_EQ("unknown event: 15\n", dec_out.str());
}

TEST(media_events, the_size_line_switches_to_decimal)
{
    std::ostringstream out;
    out << std::hex;
    // 0x0500 is 1280 and 0x02D0 is 720. Left in hex, the line would read 500 x 2d0.
    trace_media_event(out, 0x0A, 0x02D00500);
    EXPECT_EQ("EC_VIDEO_SIZE_CHANGED: 1280 x 720\n", out.str());
}

} // namespace
