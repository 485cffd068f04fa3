/*
 * Turns the sizes of picture and client area into a place and size for subtitle text. The
 * rectangle from visible_picture() is the input of text_height(), wrap_width() and corner(); the
 * functions share no state.
 */
#include "render/subtitle_placement.h"

#include "render/frame_geometry.h"

#include <algorithm>

namespace subtitle_layout {

RECT visible_picture(dimensions picture, dimensions client)
{
    const int left = picture_start(client.width, picture.width);
    const int top = picture_start(client.height, picture.height);
    return RECT{std::max(0, left), std::max(0, top), std::min(client.width, left + picture.width),
                std::min(client.height, top + picture.height)};
}

int text_height(const RECT& visible)
{
    // Rounded to the nearest pixel.
    const int height = static_cast<int>(visible.bottom - visible.top);
    // Adding half the divisor makes the division round: 1080 rows give (1080 + 9) / 18 = 60. 200
    // rows give 11, which min_height raises to 12.
    return std::max(min_height, (height + height_divisor / 2) / height_divisor);
}

int wrap_width(const RECT& visible)
{
    // Never 0, since a text_request takes a wrap width of 0 as no wrapping.
    return std::max(1, static_cast<int>(visible.right - visible.left) * wrap_percent / 100);
}

POINT corner(const RECT& visible, const bands& covered, dimensions extent, int height, bool top)
{
    const int margin = height / 2;
    const int x = static_cast<int>(visible.left) + (static_cast<int>(visible.right - visible.left) - extent.width) / 2;
    int y;
    if (top) {
        y = std::max(static_cast<int>(visible.top), covered.title_bottom) + margin;
    } else {
        const int floor = std::min(static_cast<int>(visible.bottom), covered.panel_top);
        y = floor - margin - extent.height;
    }
    // Never above the visible picture, nor starting below it.
    y = std::max(y, static_cast<int>(visible.top));
    // An image wider than the visible picture gets an x left of it from the centring; it starts at
    // the left edge instead.
    return POINT{std::max(x, static_cast<int>(visible.left)), y};
}

std::wstring stacked(const subtitles::shown& cues)
{
    std::wstring text;
    for (std::size_t i = 0; i < cues.count; ++i) {
        if (i > 0) text += L'\n';
        text += *cues.texts[i];
    }
    return text;
}

} // namespace subtitle_layout
