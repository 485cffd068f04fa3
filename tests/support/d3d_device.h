// A real Direct3D 9 device for tests on a window of its own, a shown popup
// as large as the back buffer: windowed, one 320 x 240 back buffer, with the
// player's behaviour flags but, unlike the player's, a 16-bit depth buffer
// and no states set.
//
//   test_support::d3d_device d3d;
//   d3d.device->...;
//   EXPECT_EQ(0u, d3d.release());   // no references left behind
#pragma once

#include "utility/com_ptr.h"

namespace test_support {

class d3d_device {
public:
    static constexpr UINT width = 320;
    static constexpr UINT height = 240;

    // Throws std::runtime_error (with the failing HRESULT) when no window
    // or device can be made.
    d3d_device();
    // Releases the device and the Direct3D object, then destroys the window.
    ~d3d_device();
    d3d_device(const d3d_device&) = delete;
    d3d_device& operator=(const d3d_device&) = delete;

    HWND window() const { return hwnd; }
    // Drops this object's reference and returns what Release reported:
    // 0 when nothing else still holds the device.
    ULONG release();

    IDirect3D9Ptr direct3d;
    IDirect3DDevice9Ptr device;

private:
    HWND hwnd = nullptr;
};

} // namespace test_support
