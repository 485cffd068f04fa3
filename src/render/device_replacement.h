// The order in which the presenter and the scene hear of a device that is
// replaced: the old device's objects go before it does, the new device's
// objects come after it exists, and the presenter brackets both.
#pragma once

#include "render/device_loss_handler.h"
#include "render/direct3d_object.h"

#include <functional>

// `presenter` may be null (no media loaded). `release_device` drops the old
// device; `create_device` makes the new one, sets its states and creates and
// restores the scene's objects on it, and returns it. Failures raise.
void replace_device(device_loss_handler* presenter, direct3d_object& scene,
                    const std::function<void()>& release_device,
                    const std::function<IDirect3DDevice9*()>& create_device);
