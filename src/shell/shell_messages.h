// The message by which the sizing code, running on another thread, has the
// player window refit itself on its own thread. Both parameters are 0.
#pragma once

#include "utility/platform.h"

// Follows the render thread's seven private messages.
const UINT msg_refit_window = WM_USER + 8;
