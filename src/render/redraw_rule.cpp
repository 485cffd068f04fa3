#include "render/redraw_rule.h"

#include "controls/controls_layout.h"

bool frame_would_differ(const redraw_inputs& in)
{
    // A fade still under way moves the bands one step a frame; one that has
    // settled (at either end, whatever rounding the steps left) moves nothing.
    const bool fading = controls::fade(in.panel_opacity, in.panel_wanted) != in.panel_opacity;
    return in.playing || in.video_frame || in.repaint || in.look_changed || fading || in.text_changing;
}
