// Where the subtitles go on the picture and how large they are drawn. Client
// space: origin top-left, y downwards.
#pragma once

#include "player/dimensions.h"
#include "player/subtitle_track.h"
#include "utility/platform.h"

#include <string>

namespace subtitle_layout {

// The text is this fraction of the picture's height, never below min_height.
const int height_divisor = 18;
const int min_height = 12;
// Lines wrap at this share of the visible picture's width (per cent).
const int wrap_percent = 90;

// The part of a `picture` centred in a `client` area that can be seen: the
// picture itself when it fits, the client's span along a side it overflows
// (zoomed or cropped).
RECT visible_picture(dimensions picture, dimensions client);

// The text's pixel height for the visible part of the picture: a zoomed or
// cropped picture is measured by what of it shows.
int text_height(const RECT& visible);
// The wrap width for the visible part.
int wrap_width(const RECT& visible);

// What may cover the visible picture: the rows of the client from the
// panel's top edge down, and from the top down to the title bar's bottom
// edge (client height and 0 while the bands are hidden).
struct bands {
    int panel_top;
    int title_bottom;
};

// The top-left corner of a text image of `extent` (`height` its text
// height): centred across the visible picture, a margin of half a line above
// its bottom edge or the panel, whichever is higher, or as far below its top
// edge or the title bar for a cue asking for the top. A text taller than the
// room left keeps its top on the visible picture.
POINT corner(const RECT& visible, const bands& covered, dimensions extent, int height, bool top);

// The cues shown at once as one text, a line break between them, in the
// order given (earliest start at the top).
std::wstring stacked(const subtitles::shown& cues);

} // namespace subtitle_layout
