// A real Direct3D 9 device for tests: a hidden window of its own and a
// windowed HAL device on it (hardware vertex processing, multithreaded).
//
//   test_support::d3d_device d3d;
//   d3d.device->...;
//   EXPECT_EQ(0u, d3d.release());   // no references left behind
#pragma once

#include "utility/com_ptr.h"

namespace test_support {

class d3d_device {
public:
    // Throws std::runtime_error (with the failing HRESULT) when no window
    // or device can be made.
    d3d_device();
    // Releases the device and the Direct3D object, then destroys the window.
    ~d3d_device();
    d3d_device(const d3d_device&) = delete;
    d3d_device& operator=(const d3d_device&) = delete;

    HWND window() const { return hwnd; }
    // Drops this fixture's reference and returns what Release reported:
    // 0 when nothing else still holds the device.
    ULONG release();

    IDirect3D9Ptr direct3d;
    IDirect3DDevice9Ptr device;

private:
    HWND hwnd = nullptr;
};

// The current reference count of a COM object (AddRef, then Release).
ULONG reference_count(IUnknown* object);

} // namespace test_support
