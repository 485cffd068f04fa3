/*
 * Checks the format block readers against hand-worked values, one table of named cases for each
 * question: picture size, row layout, frame time and render rate. Small builders make a zeroed
 * block of the right header size, fill in the fields that matter and return it with an
 * AM_MEDIA_TYPE pointing into it. Each test hands that type to a reader and prints the case's name
 * or input on a mismatch. The offsets themselves are compared with the platform's structures
 * first.
 */
#include "player/media_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A media type over a block of our own (not freed by the platform).
struct format_block {
    // pbFormat points into the vector's heap buffer. Moving a format_block keeps that buffer and
    // so the pointer; a copy would still point at the source's bytes, so blocks are returned and
    // stored without copying.
    AM_MEDIA_TYPE type = {};
    std::vector<BYTE> bytes;
    // The vector zeroes its bytes, so fields a builder leaves alone read as 0. A size of 0 gives a
    // null pbFormat with cbFormat 0, the form of a type without a block.
    format_block(const GUID& major, const GUID& format, size_t size) : bytes(size)
    {
        type.majortype = major;
        type.formattype = format;
        type.cbFormat = static_cast<ULONG>(size);
        type.pbFormat = size ? bytes.data() : nullptr;
    }
    // Does not check the size: the block must have been made with at least sizeof(T) bytes.
    template <class T>
    T& as() { return *reinterpret_cast<T*>(bytes.data()); }
};

format_block video_info(const GUID& format, LONG width, LONG height, REFERENCE_TIME frame_time)
{
    format_block b(MEDIATYPE_Video, format, sizeof(VIDEOINFOHEADER));
    b.as<VIDEOINFOHEADER>().bmiHeader.biWidth = width;
    b.as<VIDEOINFOHEADER>().bmiHeader.biHeight = height;
    b.as<VIDEOINFOHEADER>().AvgTimePerFrame = frame_time;
    return b;
}

// The stored width is set but should not show in the result, since the size reader derives the
// width from the height and the ratio ax:ay.
format_block video_info2(const GUID& format, LONG width, LONG height, DWORD ax, DWORD ay, REFERENCE_TIME frame_time)
{
    format_block b(MEDIATYPE_Video, format, sizeof(VIDEOINFOHEADER2));
    b.as<VIDEOINFOHEADER2>().bmiHeader.biWidth = width;
    b.as<VIDEOINFOHEADER2>().bmiHeader.biHeight = height;
    b.as<VIDEOINFOHEADER2>().dwPictAspectRatioX = ax;
    b.as<VIDEOINFOHEADER2>().dwPictAspectRatioY = ay;
    b.as<VIDEOINFOHEADER2>().AvgTimePerFrame = frame_time;
    return b;
}

TEST(media_format, the_published_offsets_are_the_ones_read)
{
    // The bitmap header starts at 48 in VIDEOINFOHEADER and at 72 in VIDEOINFOHEADER2; biWidth
    // lies 4 bytes into it and biHeight 8, which gives 52, 56 and 80.
    EXPECT_EQ(52u, offsetof(VIDEOINFOHEADER, bmiHeader) + offsetof(BITMAPINFOHEADER, biWidth));
    EXPECT_EQ(56u, offsetof(VIDEOINFOHEADER, bmiHeader) + offsetof(BITMAPINFOHEADER, biHeight));
    EXPECT_EQ(80u, offsetof(VIDEOINFOHEADER2, bmiHeader) + offsetof(BITMAPINFOHEADER, biHeight));
    EXPECT_EQ(40u, offsetof(VIDEOINFOHEADER, AvgTimePerFrame));
    EXPECT_EQ(40u, offsetof(VIDEOINFOHEADER2, AvgTimePerFrame));
}

TEST(media_format, video_size_by_format)
{
    // Widths of the second layout follow from the height, rounded down: 576 * 16 / 9 = 1024, 480 *
    // 4 / 3 = 640 and 480 * 16 / 9 = 853.3, so 853. The short block of 55 bytes ends before the
    // height at 56, and a ratio with 0 below gives 0 x 0 instead of a division by zero.
    struct {
        const char* what;
        format_block block;
        dimensions expected;
    } cases[] = {
        {"VideoInfo", video_info(FORMAT_VideoInfo, 640, 480, 400000), {640, 480}},
        {"MPEGVideo", video_info(FORMAT_MPEGVideo, 352, 288, 400000), {352, 288}},
        {"VideoInfo2 16:9", video_info2(FORMAT_VideoInfo2, 720, 576, 16, 9, 400000), {1024, 576}},
        {"MPEG2Video 4:3", video_info2(FORMAT_MPEG2Video, 720, 480, 4, 3, 333667), {640, 480}},
        // 720 x 480 of 32:27 pixels, as DVDs and broadcasts have it.
        {"VideoInfo2 16:9 NTSC", video_info2(FORMAT_VideoInfo2, 720, 480, 16, 9, 333667), {853, 480}},
        {"MPEG2Video 16:9 NTSC", video_info2(FORMAT_MPEG2Video, 720, 480, 16, 9, 333667), {853, 480}},
        {"aspect height 0", video_info2(FORMAT_VideoInfo2, 720, 576, 16, 0, 400000), {0, 0}},
        {"other format", format_block(MEDIATYPE_Video, FORMAT_WaveFormatEx, 64), {0, 0}},
        {"block too short", format_block(MEDIATYPE_Video, FORMAT_VideoInfo, 55), {0, 0}},
        {"no block", format_block(MEDIATYPE_Video, FORMAT_VideoInfo2, 0), {0, 0}},
    };
    for (auto& c : cases) {
        dimensions size = video_size_from_format(c.block.type);
        EXPECT_EQ(c.expected.width, size.width) << c.what;
        EXPECT_EQ(c.expected.height, size.height) << c.what;
    }
}

TEST(media_format, the_aspect_width_wraps_in_unsigned_32_bit_arithmetic)
{
    // The ratio is 2^13:3, so the zero comes from the wrapped product and not from a zero divisor.
    // In 64 bits the quotient would be 2^33 / 3 = 2863311530, which is not 0.
    format_block b = video_info2(FORMAT_VideoInfo2, 0, 1 << 20, 1 << 13, 3, 0);
    // (2^20 * 2^13) mod 2^32 = 2^33 mod 2^32 = 0
    EXPECT_EQ(0, video_size_from_format(b.type).width);
}

// An uncompressed video type: its layout, size and the sample size it claims.
format_block raw_video(const GUID& format, DWORD compression, WORD bits, LONG width, LONG height, DWORD sample_size)
{
    // Only FORMAT_VideoInfo2 gets the longer block; any other format, the MPEG-2 case among them,
    // is laid out as VIDEOINFOHEADER.
    const bool second = format == FORMAT_VideoInfo2;
    format_block b(MEDIATYPE_Video, format, second ? sizeof(VIDEOINFOHEADER2) : sizeof(VIDEOINFOHEADER));
    BITMAPINFOHEADER& header = second ? b.as<VIDEOINFOHEADER2>().bmiHeader : b.as<VIDEOINFOHEADER>().bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = bits;
    header.biCompression = compression;
    // The figure the layout is judged by: it is compared with what the width, height and pixel
    // format would need with and without padded rows.
    header.biSizeImage = sample_size;
    return b;
}

const DWORD yv12 = MAKEFOURCC('Y', 'V', '1', '2');
const DWORD nv12 = MAKEFOURCC('N', 'V', '1', '2');
const DWORD yuy2 = MAKEFOURCC('Y', 'U', 'Y', '2');
const DWORD ayuv = MAKEFOURCC('A', 'Y', 'U', 'V');

// For YV12 at 854 x 480, rows as described need 854 * 480 * 3 / 2 = 614880 bytes. Padded to 4 they
// need 856 * 480 + 2 * 428 * 240 = 616320, the size in the table. At 641 x 361 the odd height is
// rounded up too: 644 * 362 + 2 * 324 * 181 = 350416.
TEST(media_format, the_sample_size_tells_padded_rows_from_rows_as_described)
{
    // The sample sizes are the ones Wine's parser gives (GStreamer's rows,
    // each plane's padded to 4 bytes) unless said otherwise.
    struct {
        const char* what;
        format_block block;
        // Where both ways of counting give one size, as for YV12 at 640 x 480, as_described is
        // expected. Width 644 separates the planar formats: YV12 chroma rows of 322 grow to 324,
        // while NV12's interleaved chroma rows of 644 need no padding.
        row_layout expected;
    } cases[] = {
        {"YV12 640 x 480", raw_video(FORMAT_VideoInfo, yv12, 12, 640, 480, 460800), row_layout::as_described},
        {"YV12 648 x 480: chroma rows of 324", raw_video(FORMAT_VideoInfo, yv12, 12, 648, 480, 466560), row_layout::as_described},
        {"YV12 854 x 480: rows of 856 and 428", raw_video(FORMAT_VideoInfo, yv12, 12, 854, 480, 616320), row_layout::padded},
        {"YV12 644 x 480: chroma rows of 324", raw_video(FORMAT_VideoInfo, yv12, 12, 644, 480, 464640), row_layout::padded},
        {"YV12 641 x 361", raw_video(FORMAT_VideoInfo, yv12, 12, 641, 361, 350416), row_layout::padded},
        {"NV12 644 x 480", raw_video(FORMAT_VideoInfo, nv12, 12, 644, 480, 463680), row_layout::as_described},
        {"NV12 854 x 480", raw_video(FORMAT_VideoInfo, nv12, 12, 854, 480, 616320), row_layout::padded},
        {"YUY2 854 x 480", raw_video(FORMAT_VideoInfo, yuy2, 16, 854, 480, 819840), row_layout::as_described},
        {"YUY2 641 x 361: rows of 1284", raw_video(FORMAT_VideoInfo, yuy2, 16, 641, 361, 463524), row_layout::padded},
        {"AYUV 641 x 361", raw_video(FORMAT_VideoInfo, ayuv, 32, 641, 361, 925604), row_layout::as_described},
        {"RGB32 641 x 361", raw_video(FORMAT_VideoInfo, BI_RGB, 32, 641, 361, 925604), row_layout::as_described},
        // DIB rows are padded to 4 bytes by definition.
        {"RGB24 641 x 361: rows of 1924", raw_video(FORMAT_VideoInfo, BI_RGB, 24, 641, 361, 694564), row_layout::as_described},
        {"RGB565 641 x 361", raw_video(FORMAT_VideoInfo, BI_BITFIELDS, 16, 641, 361, 463524), row_layout::as_described},
        {"RGB32 top-down", raw_video(FORMAT_VideoInfo, BI_RGB, 32, 641, -361, 925604), row_layout::as_described},
        // A decoder that gives its row length as the width describes its rows.
        {"YV12 854 x 480 as 864 wide", raw_video(FORMAT_VideoInfo2, yv12, 12, 864, 480, 622080), row_layout::as_described},
        {"VideoInfo2 YV12 854 x 480", raw_video(FORMAT_VideoInfo2, yv12, 12, 854, 480, 616320), row_layout::padded},
        {"no sample size", raw_video(FORMAT_VideoInfo, yv12, 12, 854, 480, 0), row_layout::unknown},
        {"no width", raw_video(FORMAT_VideoInfo, yv12, 12, 0, 480, 616320), row_layout::unknown},
        {"no height", raw_video(FORMAT_VideoInfo, yv12, 12, 854, 0, 616320), row_layout::unknown},
        {"compressed", raw_video(FORMAT_VideoInfo, MAKEFOURCC('H', '2', '6', '4'), 24, 854, 480, 1 << 20), row_layout::unknown},
        {"MPEG-2 block", raw_video(FORMAT_MPEG2Video, yv12, 12, 854, 480, 616320), row_layout::unknown},
        {"block too short", format_block(MEDIATYPE_Video, FORMAT_VideoInfo, 60), row_layout::unknown},
    };
    for (auto& c : cases) EXPECT_EQ(c.expected, sample_row_layout(c.block.type)) << c.what;
}

// The audio case keeps a complete video block and changes only the major type, so that alone must
// bring the time to 0. The block of 44 bytes holds only the first half of the time, which spans
// bytes 40 to 47.
TEST(media_format, frame_time_only_from_video_formats)
{
    struct {
        const char* what;
        format_block block;
        std::int64_t expected;
    } cases[] = {
        {"VideoInfo", video_info(FORMAT_VideoInfo, 640, 480, 400000), 400000},
        {"VideoInfo2", video_info2(FORMAT_VideoInfo2, 640, 480, 4, 3, 166833), 166833},
        {"not video", [] { auto b = video_info(FORMAT_VideoInfo, 1, 1, 400000); b.type.majortype = MEDIATYPE_Audio; return b; }(), 0},
        {"wave format", format_block(MEDIATYPE_Video, FORMAT_WaveFormatEx, 64), 0},
        {"block too short", format_block(MEDIATYPE_Video, FORMAT_VideoInfo, 44), 0},
    };
    for (auto& c : cases) EXPECT_EQ(c.expected, frame_time_from_format(c.block.type)) << c.what;
}

TEST(media_format, render_rate_from_frame_time)
{
    // The rates fit 10000000 divided by the frame time, rounded down and held to 25 to 60: 333667
    // gives 29.97 and so 29, 417083 gives 23 and is raised to 25, 83333 gives 120 and is lowered
    // to 60.
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        {0, 25},          // no frame time
        {400000, 25},     // 25 fps
        {417083, 25},     // 23.976 fps
        {333667, 29},     // 29.97 fps
        {200000, 50},     // 50 fps
        {166833, 59},     // 59.94 fps
        {100000, 60},     // 100 fps
        {83333, 60},      // 120 fps
        {-400000, 60},    // negative: very fast as unsigned
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, render_rate_for_frame_time(c.first)) << c.first;
}

} // namespace
