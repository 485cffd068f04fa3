// Whether a frame would show anything the last presented one did not. The
// render thread still ticks while nothing plays; a tick whose frame would
// equal the last one draws and presents nothing.
#pragma once

#include "player/dimensions.h"

#include <string>

// What the controls and the picture show, as far as a frame is drawn from it.
struct frame_look {
    dimensions window{0, 0};   // the client area
    dimensions picture{0, 0};  // the picture's size in it
    bool video = false;        // a video frame, not the splash
    float volume_level = 0.0f;
    float position_percent = -1.0f;
    // The pointer, where it can change what shows: over visible bands it
    // lights a button; (-1, -1) otherwise.
    int pointer_x = -1;
    int pointer_y = -1;
    bool dragging_position = false;
    int drag_offset = 0;
    std::wstring caption;        // the text the caption shows
    bool caption_built = false;  // the next frame builds the caption's mesh when false

    bool operator==(const frame_look& o) const
    {
        return window == o.window && picture == o.picture && video == o.video && volume_level == o.volume_level
               && position_percent == o.position_percent && pointer_x == o.pointer_x && pointer_y == o.pointer_y
               && dragging_position == o.dragging_position && drag_offset == o.drag_offset && caption == o.caption
               && caption_built == o.caption_built;
    }
    bool operator!=(const frame_look& o) const { return !(*this == o); }
};

struct redraw_inputs {
    // A medium that plays draws every frame.
    bool playing = false;
    // A video frame came since the last present.
    bool video_frame = false;
    // Nothing presented yet on this device, or the window was painted over
    // (uncovered), moved or resized since.
    bool repaint = false;
    // What this frame would show against what the last present showed.
    bool look_changed = false;
    // The panel's fade: its opacity now, and whether the pointer wants it shown.
    float panel_opacity = 0.0f;
    bool panel_wanted = false;
    // On-screen text that moves by itself: a notice shown or fading (and the
    // frame that takes it away), or a read-out whose text would change.
    bool text_changing = false;
};

bool frame_would_differ(const redraw_inputs& in);
