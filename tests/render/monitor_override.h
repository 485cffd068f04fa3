// A Direct3D object whose adapters can be made to lie elsewhere than the
// real one, and which counts the monitor look-ups.
#pragma once

#include "caps_override.h"

#include <atomic>

namespace render_test {

class movable_monitor : public caps_override {
public:
    enum placement {
        as_it_is,
        // The window's monitor is another adapter's, after the real ones:
        // the real adapters lie on a monitor of their own.
        on_another_adapter,
        // No adapter reports the window's monitor.
        on_no_adapter,
    };

    explicit movable_monitor(IDirect3D9* real) : caps_override(real, 0, 0) {}

    STDMETHODIMP_(UINT) GetAdapterCount() override
    {
        const UINT real = caps_override::GetAdapterCount();
        return where == on_another_adapter ? real + 1 : real;
    }
    STDMETHODIMP_(HMONITOR) GetAdapterMonitor(UINT adapter) override
    {
        ++lookups;
        const UINT real_count = caps_override::GetAdapterCount();
        if (adapter >= real_count) return where == on_another_adapter ? caps_override::GetAdapterMonitor(0) : nullptr;
        const HMONITOR real = caps_override::GetAdapterMonitor(adapter);
        return where == as_it_is ? real : reinterpret_cast<HMONITOR>(reinterpret_cast<UINT_PTR>(real) + 0x100);
    }

    // The added adapter is the first real one under another name.
    STDMETHODIMP GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        return caps_override::GetAdapterDisplayMode(real_ordinal(adapter), mode);
    }
    STDMETHODIMP GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        return caps_override::GetDeviceCaps(real_ordinal(adapter), type, caps);
    }
    STDMETHODIMP CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        return caps_override::CreateDevice(real_ordinal(adapter), type, focus, flags, parameters, device);
    }

    // Set by a test while the render thread may be looking.
    std::atomic<placement> where{as_it_is};
    std::atomic<int> lookups{0};

private:
    UINT real_ordinal(UINT adapter)
    {
        return where == on_another_adapter && adapter >= caps_override::GetAdapterCount() ? 0 : adapter;
    }
};

} // namespace render_test
