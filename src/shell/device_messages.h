// The private messages through which the render thread has the player
// window run the device work and the drawing on the window's thread.
#pragma once

#include "utility/platform.h"

const UINT msg_create_direct3d = WM_USER + 1;
const UINT msg_create_device = WM_USER + 2;
const UINT msg_reset_device = WM_USER + 3;
const UINT msg_check_device = WM_USER + 4;
const UINT msg_render = WM_USER + 5;
const UINT msg_destroy_device = WM_USER + 6;
const UINT msg_release_direct3d = WM_USER + 7;
