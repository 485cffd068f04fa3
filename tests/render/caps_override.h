// A Direct3D object that reports other texture capabilities than the
// hardware's and passes every other call to the real object, so the player's
// refusal of unsuitable hardware can be seen on this machine.
#pragma once

#include "utility/com_ptr.h"

namespace render_test {

// The count of references begins at 1 and the object deletes itself when that falls to 0, so it
// must be created with new. A device made through CreateDevice comes straight from the real
// object: that device's own GetDeviceCaps and GetDirect3D bypass this class and show the hardware
// as it is. Only code that asks this object for capabilities sees the altered ones.
class caps_override : public IDirect3D9 {
public:
    // The first reference belongs to whoever calls new, and one Release without a matching AddRef
    // gives it up.
    caps_override(IDirect3D9* real, DWORD set_caps, DWORD clear_caps)
        : references(1), inner(real), set(set_caps), clear(clear_caps)
    {
    }
    virtual ~caps_override() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        // Both interfaces are answered with this object, not the real one, so a caller that
        // queries again still gets the altered capabilities. A query for any other interface,
        // IDirect3D9Ex included, is refused instead of being passed on.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDirect3D9)) {
            *object = static_cast<IDirect3D9*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ::InterlockedIncrement(&references); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because the member can't be read once the object has
        // deleted itself.
        const LONG count = ::InterlockedDecrement(&references);
        if (count == 0) delete this;
        return count;
    }

    STDMETHODIMP GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        const HRESULT hr = inner->GetDeviceCaps(adapter, type, caps);
        // Bits are cleared first and set afterwards, so a bit in both masks ends up set. With
        // TextureCaps 0x7, clear 0x2 and set 0x8, the result is 0x5 and then 0xD. After a failed
        // call the structure is left as the real object left it.
        if (SUCCEEDED(hr)) caps->TextureCaps = (caps->TextureCaps & ~clear) | set;
        return hr;
    }

    STDMETHODIMP RegisterSoftwareDevice(void* initialize) override { return inner->RegisterSoftwareDevice(initialize); }
    STDMETHODIMP_(UINT) GetAdapterCount() override { return inner->GetAdapterCount(); }
    STDMETHODIMP GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        return inner->GetAdapterIdentifier(adapter, flags, identifier);
    }
    STDMETHODIMP_(UINT) GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        return inner->GetAdapterModeCount(adapter, format);
    }
    STDMETHODIMP EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* display_mode) override
    {
        return inner->EnumAdapterModes(adapter, format, mode, display_mode);
    }
    STDMETHODIMP GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        return inner->GetAdapterDisplayMode(adapter, mode);
    }
    STDMETHODIMP CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back_buffer,
                                 BOOL windowed) override
    {
        return inner->CheckDeviceType(adapter, type, display, back_buffer, windowed);
    }
    // Format questions get the hardware's answer, even where it doesn't fit the altered
    // TextureCaps.
    STDMETHODIMP CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                                   D3DRESOURCETYPE resource_type, D3DFORMAT format) override
    {
        return inner->CheckDeviceFormat(adapter, type, adapter_format, usage, resource_type, format);
    }
    STDMETHODIMP CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                            D3DMULTISAMPLE_TYPE samples, DWORD* quality) override
    {
        return inner->CheckDeviceMultiSampleType(adapter, type, format, windowed, samples, quality);
    }
    STDMETHODIMP CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                        D3DFORMAT render_target, D3DFORMAT depth_stencil) override
    {
        return inner->CheckDepthStencilMatch(adapter, type, adapter_format, render_target, depth_stencil);
    }
    STDMETHODIMP CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT source,
                                             D3DFORMAT target) override
    {
        return inner->CheckDeviceFormatConversion(adapter, type, source, target);
    }
    STDMETHODIMP_(HMONITOR) GetAdapterMonitor(UINT adapter) override { return inner->GetAdapterMonitor(adapter); }
    STDMETHODIMP CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        // Counted before the call is passed on, so failed attempts count too. A value of 0 shows
        // that no device was asked for through this object.
        ++devices_created;
        return inner->CreateDevice(adapter, type, focus, flags, parameters, device);
    }

    int devices_created = 0;

private:
    volatile LONG references;
    IDirect3D9Ptr inner;
    // Masks of TextureCaps bits, applied to each successful GetDeviceCaps.
    DWORD set;
    DWORD clear;
};

} // namespace render_test
