/*
 * Maps three Direct3D status codes to string literals, which the caller must not free; other
 * codes, D3D_OK included, give null.
 */
#include "render/device_status.h"

#include <d3d9.h>

const char* device_status_name(HRESULT hr)
{
    switch (hr) {
    case D3DERR_DEVICENOTRESET:
        return "D3DERR_DEVICENOTRESET";
    case D3DERR_DEVICELOST:
        return "D3DERR_DEVICELOST";
    case D3DERR_DRIVERINTERNALERROR:
        return "D3DERR_DRIVERINTERNALERROR";
    default:
        return nullptr;
    }
}
