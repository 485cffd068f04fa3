// Reading the connected media types' format blocks. Every read is checked
// against the block's size: the bytes come from whatever filter connected.
#pragma once

#include "player/dimensions.h"
#include "utility/platform.h"

#include <dshow.h>
#include <dvdmedia.h>

#include <cstdint>
#include <memory>

// The video's size from a connected media type: the stored size for
// VIDEOINFOHEADER / MPEG1VIDEOINFO, the height and the width implied by the
// picture aspect ratio for VIDEOINFOHEADER2 / MPEG2VIDEOINFO; 0 x 0 for
// anything else, for a block too short, or for an aspect height of 0.
dimensions video_size_from_format(const AM_MEDIA_TYPE& type);

// AvgTimePerFrame (100-ns units) of a video type with one of the four video
// formats, or 0.
std::int64_t frame_time_from_format(const AM_MEDIA_TYPE& type);

// The render rate for an average frame time: 25 without one, otherwise the
// frame rate bounded to 25..60.
std::int32_t render_rate_for_frame_time(std::int64_t frame_time);

// Frees the format block and the pUnk of a media type filled by the platform.
void free_media_type_contents(AM_MEDIA_TYPE& type);

// A media type the platform allocated whole (IEnumMediaTypes::Next).
struct media_type_deleter {
    void operator()(AM_MEDIA_TYPE* type) const;
};
using media_type_ptr = std::unique_ptr<AM_MEDIA_TYPE, media_type_deleter>;

// The bitmap header of a VIDEOINFOHEADER or VIDEOINFOHEADER2 block; false for
// other formats and for a block too short.
bool read_bitmap_header(const AM_MEDIA_TYPE& type, BITMAPINFOHEADER& header);

// How an uncompressed video type's samples lay out their rows, judged by its
// sample size (biSizeImage) against the frame with rows as the type describes
// them: DIB rows padded to 4 bytes for RGB, rows of biWidth x biBitCount / 8
// bytes for the YUV layouts. `padded`: the samples are larger, so a renderer
// that reads the rows as described takes every row after the first, and every
// plane after the first, from the wrong place.
enum class row_layout { as_described, padded, unknown };

// `unknown` for a type without a sample size (biSizeImage 0), without a
// width or height, with a layout not known here (compressed or unusual), or
// without a VIDEOINFOHEADER / VIDEOINFOHEADER2 block.
row_layout sample_row_layout(const AM_MEDIA_TYPE& type);
