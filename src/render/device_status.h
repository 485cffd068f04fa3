// What check_device reports about a device that cannot draw.
#pragma once

#include "utility/platform.h"

// The trace text for a TestCooperativeLevel result that check_device
// reports ("D3DERR_DEVICELOST", ...), or null for any other result.
const char* device_status_name(HRESULT hr);
