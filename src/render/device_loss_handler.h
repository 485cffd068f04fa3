// Told by the player core when its Direct3D device is replaced.
#pragma once

#include "utility/platform.h"

#include <d3d9.h>

class device_loss_handler {
public:
    virtual void on_device_lost() = 0;
    virtual void on_device_reset(IDirect3DDevice9* device) = 0;
};
