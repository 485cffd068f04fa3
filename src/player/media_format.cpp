/*
 * Turns a connected media type's format block into the video size, frame time, render rate and row
 * layout, and frees such types. Fields are copied out through read_at, which refuses one the block
 * does not wholly contain, so the readers fall back to zeros, false or unknown. A frame time goes
 * on to render_rate_for_frame_time, and read_bitmap_header supplies what sample_row_layout
 * compares.
 */
#include "player/media_format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Leaves value untouched on failure, so callers set their fallback first. The copy is bytewise
// because the block promises no alignment for T.
template <class T>
bool read_at(const AM_MEDIA_TYPE& type, size_t offset, T& value)
{
    if (type.pbFormat == nullptr || type.cbFormat < offset + sizeof(T)) return false;
    std::memcpy(&value, type.pbFormat + offset, sizeof(T));
    return true;
}

bool is_video_info(const GUID& format) { return format == FORMAT_VideoInfo || format == FORMAT_MPEGVideo; }
bool is_video_info2(const GUID& format) { return format == FORMAT_VideoInfo2 || format == FORMAT_MPEG2Video; }

// Two 16-byte RECTs and two 4-byte DWORDs come before the field: 16 + 16 + 4 + 4 = 40.
const size_t frame_time_offset = 40;  // AvgTimePerFrame in both header kinds

// The YUV layouts whose rows are biWidth x biBitCount / 8 bytes each.
bool is_known_yuv(DWORD compression)
{
    for (const char* name : {"YV12", "I420", "IYUV", "NV12", "YUY2", "UYVY", "YVYU", "AYUV"})
        if (compression == static_cast<DWORD>(MAKEFOURCC(name[0], name[1], name[2], name[3]))) return true;
    return false;
}

} // namespace

dimensions video_size_from_format(const AM_MEDIA_TYPE& type)
{
    dimensions size{0, 0};
    if (is_video_info(type.formattype)) {
        LONG width = 0, height = 0;
        if (read_at(type, offsetof(VIDEOINFOHEADER, bmiHeader) + offsetof(BITMAPINFOHEADER, biWidth), width) &&
            read_at(type, offsetof(VIDEOINFOHEADER, bmiHeader) + offsetof(BITMAPINFOHEADER, biHeight), height))
            size = {static_cast<int>(width), static_cast<int>(height)};
    } else if (is_video_info2(type.formattype)) {
        LONG height = 0;
        DWORD ratio_x = 0, ratio_y = 0;
        // The stored width is not used here: 576 rows at 16:9 give 576 * 16 / 9 = 1024.
        if (read_at(type, offsetof(VIDEOINFOHEADER2, bmiHeader) + offsetof(BITMAPINFOHEADER, biHeight), height) &&
            read_at(type, offsetof(VIDEOINFOHEADER2, dwPictAspectRatioX), ratio_x) &&
            read_at(type, offsetof(VIDEOINFOHEADER2, dwPictAspectRatioY), ratio_y) && ratio_y != 0) {
            // Unsigned 32-bit arithmetic: the product wraps, the quotient truncates.
            const std::uint32_t width = static_cast<std::uint32_t>(height) * ratio_x / ratio_y;
            size = {static_cast<int>(width), static_cast<int>(height)};
        }
    }
    return size;
}

std::int64_t frame_time_from_format(const AM_MEDIA_TYPE& type)
{
    if (type.majortype != MEDIATYPE_Video) return 0;
    if (!is_video_info(type.formattype) && !is_video_info2(type.formattype)) return 0;
    std::int64_t frame_time = 0;
    read_at(type, frame_time_offset, frame_time);
    return frame_time;
}

std::int32_t render_rate_for_frame_time(std::int64_t frame_time)
{
    // 333667 gives 29.97, cut to 29; 1000000 gives 10, raised to 25 below.
    const std::int32_t f = frame_time == 0 ? 25 : static_cast<std::int32_t>(10000000.0 / static_cast<double>(frame_time));
    // Bounded as unsigned, so a negative rate counts as very fast.
    const std::uint32_t bounded = std::max(std::min(static_cast<std::uint32_t>(f), 60u), 25u);
    return static_cast<std::int32_t>(bounded);
}

bool read_bitmap_header(const AM_MEDIA_TYPE& type, BITMAPINFOHEADER& header)
{
    if (type.formattype == FORMAT_VideoInfo) return read_at(type, offsetof(VIDEOINFOHEADER, bmiHeader), header);
    if (type.formattype == FORMAT_VideoInfo2) return read_at(type, offsetof(VIDEOINFOHEADER2, bmiHeader), header);
    return false;
}

row_layout sample_row_layout(const AM_MEDIA_TYPE& type)
{
    BITMAPINFOHEADER header = {};
    if (!read_bitmap_header(type, header)) return row_layout::unknown;
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biSizeImage == 0) return row_layout::unknown;
    // Sizes are widened to 64 bits, where even the lowest LONG height has an absolute value.
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    // Bottom-up (positive) and top-down (negative) frames have the same rows.
    const std::uint64_t height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(header.biHeight)));
    // RGB of 24 bits, 5 pixels wide: (120 + 31) / 32 * 4 = 16 bytes a row. NV12 of 720 x 576 at 12
    // bits: 622080 bytes, so a sample of 663552 (rows of 768) is padded.
    std::uint64_t described = 0;
    if (header.biCompression == static_cast<DWORD>(BI_RGB) || header.biCompression == static_cast<DWORD>(BI_BITFIELDS))
        described = (width * header.biBitCount + 31) / 32 * 4 * height;
    else if (is_known_yuv(header.biCompression))
        described = width * height * header.biBitCount / 8;
    else
        return row_layout::unknown;
    // A sample size below the described one also counts as described.
    return header.biSizeImage > described ? row_layout::padded : row_layout::as_described;
}

void free_media_type_contents(AM_MEDIA_TYPE& type)
{
    if (type.cbFormat != 0 || type.pbFormat != nullptr) ::CoTaskMemFree(type.pbFormat);
    // Cleared so that a second call finds nothing to free.
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk != nullptr) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void media_type_deleter::operator()(AM_MEDIA_TYPE* type) const
{
    if (type == nullptr) return;
    // The contents go first: the pointers to them lie in the block freed next.
    free_media_type_contents(*type);
    ::CoTaskMemFree(type);
}
