/*
 * Reads the picture size and frame time out of a DirectShow media type's format block, derives a
 * render rate from the frame time, and releases what a media type owns. Both readers pick the
 * header layout by the format GUID and fetch single fields through read_at, so a missing or short
 * block leaves their zero defaults in place.
 */
#include "player/media_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies bytewise because the block promises no alignment for T. On failure the value is left
// untouched, so callers set their default first.
template <class T>
bool read_at(const AM_MEDIA_TYPE& type, size_t offset, T& value)
{
    if (type.pbFormat == nullptr || type.cbFormat < offset + sizeof(T)) return false;
    std::memcpy(&value, type.pbFormat + offset, sizeof(T));
    return true;
}

// The MPEG structures begin with the matching plain header, so one set of offsets serves both
// formats of a pair.
bool is_video_info(const GUID& format) { return format == FORMAT_VideoInfo || format == FORMAT_MPEGVideo; }
bool is_video_info2(const GUID& format) { return format == FORMAT_VideoInfo2 || format == FORMAT_MPEG2Video; }

const size_t frame_time_offset = 40;  // AvgTimePerFrame in both header kinds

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
        // The stored width is not used here: a height of 576 with a 16:9 picture gives 576 * 16 /
        // 9 = 1024.
        LONG height = 0;
        DWORD ratio_x = 0, ratio_y = 0;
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
    // The quotient is truncated: 400000 gives 25, and 166833 gives 59. A frame time of 1000000
    // gives 10, which the bounds raise to 25.
    const std::int32_t f = frame_time == 0 ? 25 : static_cast<std::int32_t>(10000000.0 / static_cast<double>(frame_time));
    // Bounded as unsigned, so a negative rate counts as very fast.
    const std::uint32_t bounded = std::max(std::min(static_cast<std::uint32_t>(f), 60u), 25u);
    return static_cast<std::int32_t>(bounded);
}

void free_media_type_contents(AM_MEDIA_TYPE& type)
{
    if (type.cbFormat != 0 || type.pbFormat != nullptr) ::CoTaskMemFree(type.pbFormat);
    // Clearing the fields makes a second call on the same media type do nothing.
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk != nullptr) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}
