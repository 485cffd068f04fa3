// How the player's Direct3D object and device are made: the object, the
// presentation parameters, the behaviour flags and the states set once on
// each new device. The player core makes its device with these, and so do
// the tools that measure a device as the player makes it.
#pragma once

#include "utility/com_ptr.h"

// Hardware vertex processing, multithreaded, the window left as it is.
extern const DWORD device_behaviour_flags;

// The extended object where the system has one (used only as IDirect3D9),
// else the plain one. Throws _com_error when there is neither.
IDirect3D9Ptr create_direct3d_object();

// Windowed, one back buffer of the display mode's size and format, the copy
// swap effect, no depth buffer, presented at the display's rate.
D3DPRESENT_PARAMETERS presentation_parameters(const D3DDISPLAYMODE &mode,
                                              HWND window);

// The render and sampler states the player sets once on a new device (no
// culling, no lighting, alpha blending, no depth test, clamped linear
// sampling). Throws _com_error when one is refused.
void set_device_states(IDirect3DDevice9 *device);
