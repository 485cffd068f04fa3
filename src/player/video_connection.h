// Connecting the renderer's video input with a type whose rows arrive as the
// type describes them.
#pragma once

#include "player/media_format.h"
#include "utility/com_ptr.h"

#include <vector>

// Wine's parser describes its raw video by the picture's width, but delivers
// rows padded to 4 bytes in every plane; the renderer reads them packed, so a
// YV12 frame whose width is not a multiple of 8 shows sheared and green (and
// at 644 wide the renderer's copy faults). When the renderer's connected
// video type says its samples are larger than their rows (`row_layout::padded`),
// this connects the source again with the first type it offers, in its own
// order, whose rows are as described and that the renderer takes; with none,
// the connection is made again as it was. Traces a line for either outcome.
// A decoder that states its rows' length as the width (Windows') connects
// nothing here. Failures of the graph's calls are raised.
void connect_video_with_packed_rows(IFilterGraph2* graph, IBaseFilter* renderer);

// The renderer's connected input and the output pin it is connected to;
// false when nothing is connected.
bool find_connected_input(IBaseFilter* renderer, IPinPtr& input, IPinPtr& source);
// Every type the output pin offers, in its own order.
std::vector<media_type_ptr> offered_types(IPin* source);
