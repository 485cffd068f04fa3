// Something drawn with Direct3D that follows the device through creation,
// loss, restoration and destruction.
#pragma once

#include "utility/platform.h"

#include <d3d9.h>

class direct3d_object {
public:
    // Keep the device; create what lives as long as the device.
    virtual HRESULT create_device_objects(IDirect3DDevice9* device) = 0;
    // Create what does not survive a device loss (default-pool resources).
    virtual HRESULT restore_device_objects() = 0;
    virtual HRESULT invalidate_device_objects() = 0;
    virtual HRESULT delete_device_objects() = 0;
};
