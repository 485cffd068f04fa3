// What the allocator-presenter needs of the player core. The player core
// implements it; keeping it this narrow lets the presenter run without one.
#pragma once

#include "player/dimensions.h"
#include "render/picture_conversion.h"
#include "utility/platform.h"

class presenter_host {
public:
    // The stored native size, read without the size lock: the streaming
    // thread only compares it, and set_video_size compares again under it.
    virtual dimensions current_video_size() = 0;
    // Stores a new native size and refits the window, without waiting for
    // the main thread.
    virtual void set_video_size(int width, int height) = 0;
    // Where the picture is shown now, for the size a frame is converted to.
    virtual picture_placement shown_placement() = 0;
    // Set after each frame copy so the render thread draws at once.
    virtual HANDLE frame_event() = 0;
    // The window whose monitor the renderer is told about.
    virtual HWND video_window() = 0;

protected:
    ~presenter_host() = default;
};
