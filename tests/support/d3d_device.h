// A Direct3D 9 HAL device on a hidden window of its own, created the way the
// player creates its device: hardware vertex processing, multithreaded,
// windowed, back buffer in the desktop's format.
#pragma once

#include "utility/com_ptr.h"

namespace test_support {

class d3d_device {
public:
    d3d_device();
    ~d3d_device();
    d3d_device(const d3d_device&) = delete;
    d3d_device& operator=(const d3d_device&) = delete;

    // S_OK once the device exists, else the code of the step that failed.
    HRESULT result;
    HWND window;
    IDirect3D9Ptr direct3d;
    IDirect3DDevice9Ptr device;
};

// The reference count of a COM object, read without changing it.
ULONG reference_count(IUnknown* object);

} // namespace test_support
