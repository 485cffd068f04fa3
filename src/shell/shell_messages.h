// The player window's own messages. Both parameters are 0.
#pragma once

#include "utility/platform.h"

// They follow the render thread's seven private messages.

// The sizing code, running on another thread, has the window refit itself
// on its own thread.
const UINT msg_refit_window = WM_USER + 8;
// Opens the media of the command line (posted once, at start-up).
const UINT msg_open_startup_media = WM_USER + 9;
// The message thread has begun loading another entry: the window text follows.
const UINT msg_show_loading_name = WM_USER + 10;
// The message thread has handled an event that loads: what was asked for
// during that load is carried out.
const UINT msg_load_handled = WM_USER + 11;
