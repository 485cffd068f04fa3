// The tests' Direct3D device as a fixture, with the render states drawing
// needs, and read-back of what was drawn.
#pragma once

#include "support/d3d_device.h"
#include "support/reference_count.h"
#include "utility/com_ptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace render_test {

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

class device_fixture : public ::testing::Test, protected test_support::d3d_device {
protected:
    static const int width = d3d_device::width;
    static const int height = d3d_device::height;

    void SetUp() override
    {
        // What drawing needs; the player sets these (and more) per device.
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
        ASSERT_EQ(S_OK, device->SetRenderState(D3DRS_LIGHTING, FALSE));
        device_references = test_support::reference_count(device);
    }

    void TearDown() override
    {
        device = nullptr;
        direct3d = nullptr;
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

    ULONG device_references = 0;
};

} // namespace render_test
