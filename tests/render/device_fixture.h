// A real Direct3D 9 device on a window of its own, made like the player's
// (windowed, discard, 16-bit depth buffer, the player's behaviour flags), and
// read-back of what was drawn.
#pragma once

#include "utility/com_ptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace render_test {

// COM has no call that reads the count, so it is raised and lowered again, and Release reports
// what is left. An object held once goes to 2 and back, and 1 is returned. The pointer must not be
// null.
inline ULONG reference_count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// The back buffer's pixels as 0xAARRGGBB, row by row.
struct picture {
    // The size stays 0 by 0 and the pixels empty when the surface could not be copied, so at()
    // must not be called on such a picture.
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint32_t> pixels;
    // Nothing checks the range: x must be below width and y below height. In a picture 320 wide,
    // (2, 1) is element 322.
    std::uint32_t at(UINT x, UINT y) const { return pixels[y * width + x]; }
    // Just the colour, without the undefined X8 byte.
    std::uint32_t rgb(UINT x, UINT y) const { return at(x, y) & 0x00FFFFFF; }
};

// A render target's pixels, through a system-memory copy.
inline picture read_surface(IDirect3DDevice9* device, IDirect3DSurface9* target)
{
    picture result;
    D3DSURFACE_DESC description;
    EXPECT_EQ(S_OK, target->GetDesc(&description));
    IDirect3DSurface9Ptr copy;
    // GetRenderTargetData needs a system-memory destination with the same size and format as the
    // render target, hence the values from the description.
    EXPECT_EQ(S_OK, device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                                        D3DPOOL_SYSTEMMEM, &copy, nullptr));
    // EXPECT_EQ records a failure but carries on, so a missing copy has to end the function here.
    if (!copy) return result;
    EXPECT_EQ(S_OK, device->GetRenderTargetData(target, copy));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(S_OK, copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    result.width = description.Width;
    result.height = description.Height;
    result.pixels.resize(size_t(result.width) * result.height);
    for (UINT y = 0; y < result.height; ++y) {
        // Rows are Pitch bytes apart, which may be more than the 4 bytes per pixel they hold, so
        // the step is made on a byte pointer before the cast. Reading 32-bit values means the
        // target must have a 32-bit format.
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < result.width; ++x) result.pixels[y * result.width + x] = row[x];
    }
    EXPECT_EQ(S_OK, copy->UnlockRect());
    return result;
}

// The swap chain discards its contents on Present, so this must be called before presenting. The
// back buffer need not be lockable, since only the copy is locked.
inline picture read_back_buffer(IDirect3DDevice9* device)
{
    IDirect3DSurface9Ptr back_buffer;
    EXPECT_EQ(S_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    if (!back_buffer) return picture();
    return read_surface(device, back_buffer);
}

// The test framework makes a new fixture for each test, so no test inherits another's device or
// render states. Derived tests usually draw through draw_frame and look at the picture it returns.
class device_fixture : public ::testing::Test {
protected:
    static const int width = 320;
    static const int height = 240;

    void SetUp() override
    {
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = ::DefWindowProcW;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"render test window";
        ::RegisterClassExW(&window_class);
        // A popup without a border has a client area of the full 320 by 240, the same as the back
        // buffer. The class stays registered after the first test, and later windows in the
        // process use that registration.
        window = ::CreateWindowExW(0, window_class.lpszClassName, L"render test", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                   height, nullptr, nullptr, window_class.hInstance, nullptr);
        ASSERT_NE(nullptr, window);
        // Direct3DCreate9 returns a reference that already belongs to the caller, so it is
        // attached without adding another.
        direct3d.Attach(::Direct3DCreate9(D3D_SDK_VERSION));
        ASSERT_TRUE(direct3d);
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(S_OK, direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0x844, &parameters, &device));
        // What drawing needs; the player sets these (and more) per device.
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_LIGHTING, FALSE));
        // Taken once set-up is done, as a baseline against which a test can check that its objects
        // gave back their device references.
        device_references = reference_count(device);
    }

    // This runs even when an ASSERT in SetUp failed, so the window may be null. The device goes
    // before the Direct3D object, and the window goes last because the device was created on it.
    void TearDown() override
    {
        device = nullptr;
        direct3d = nullptr;
        if (window != nullptr) ::DestroyWindow(window);
    }

    // Clears, runs `draw` between BeginScene and EndScene and reads the result.
    template <class Draw>
    picture draw_frame(Draw draw, D3DCOLOR background = 0xFF000000)
    {
        // Depth is cleared to 1.0, the far end of the range, so nothing left from an earlier frame
        // can hide what is drawn.
        EXPECT_EQ(S_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0));
        EXPECT_EQ(S_OK, device->BeginScene());
        draw();
        EXPECT_EQ(S_OK, device->EndScene());
        return read_back_buffer(device);
    }

    HWND window = nullptr;
    IDirect3D9Ptr direct3d;
    IDirect3DDevice9Ptr device;
    ULONG device_references = 0;
};

} // namespace render_test
