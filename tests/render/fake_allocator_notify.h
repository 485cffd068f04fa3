// The renderer's side of the allocator-presenter, for tests: allocates real
// surfaces on the device it was last given and records what it was asked.
// It lives on the test's stack and only counts the references others hold.
#pragma once

#include "utility/com_ptr.h"

#include <functional>
#include <vector>

namespace test_support {

// Calls that are recorded can be read from requests, changes and allocated; the result, count and
// size fields are set by a test beforehand to steer the answers.
class fake_notify : public IVMRSurfaceAllocatorNotify9 {
public:
    explicit fake_notify(IDirect3DDevice9* device) : allocation_device(device) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(IVMRSurfaceAllocatorNotify9)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IVMRSurfaceAllocatorNotify9*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references)); }
    // Reaching zero deletes nothing. As the count starts at 0, a test can tell from a 0 at the end
    // that the references taken were all given back.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(::InterlockedDecrement(&references)); }

    STDMETHODIMP AdviseSurfaceAllocator(DWORD_PTR, IVMRSurfaceAllocator9*) override { return E_NOTIMPL; }
    STDMETHODIMP SetD3DDevice(IDirect3DDevice9*, HMONITOR) override { return E_NOTIMPL; }
    STDMETHODIMP ChangeD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) override
    {
        changes.push_back({device, monitor});
        // The new device is in place before while_changing runs, so surfaces asked for inside it
        // are made there. It stays in place even if change_result is a failure.
        allocation_device = device;
        if (while_changing) while_changing();
        return change_result;
    }
    STDMETHODIMP AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* count, IDirect3DSurface9** buffers) override
    {
        // Noted before the count is cut and before a set failure is returned. With 5 asked for and
        // 3 granted, the request shows 5, the caller gets 3 back in count, and the result is still
        // S_OK.
        requests.push_back({info->dwFlags, *count});
        if (FAILED(allocation_result)) return allocation_result;
        if (*count > granted_count) *count = granted_count;
        const UINT width = surface_width != 0 ? surface_width : info->dwWidth;
        const UINT height = surface_height != 0 ? surface_height : info->dwHeight;
        for (DWORD i = 0; i < *count; ++i) {
            const HRESULT hr = allocation_device->CreateOffscreenPlainSurface(width, height, info->Format,
                                                                              D3DPOOL_DEFAULT, &buffers[i], nullptr);
            // Surfaces already made in this call are released again, last one first: a failure at
            // index 2 releases 1 and then 0.
            if (FAILED(hr)) {
                while (i > 0) buffers[--i]->Release();
                return hr;
            }
            allocated.push_back(buffers[i]);
        }
        return S_OK;
    }
    STDMETHODIMP NotifyEvent(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

    struct request {
        DWORD flags;
        DWORD count;
    };
    struct change {
        IDirect3DDevice9* device;
        HMONITOR monitor;
    };

    volatile LONG references = 0;
    // Held without a reference, so the test must keep the device alive while surfaces are asked
    // for.
    IDirect3DDevice9* allocation_device;
    HRESULT allocation_result = S_OK;
    HRESULT change_result = S_OK;
    // The largest DWORD, so by default no request is cut.
    DWORD granted_count = 0xFFFFFFFF;
    UINT surface_width = 0;  // 0: the size asked for
    UINT surface_height = 0;
    // Runs inside ChangeD3DDevice, as the renderer's own work there would.
    std::function<void()> while_changing;
    std::vector<request> requests;
    std::vector<change> changes;
    std::vector<IDirect3DSurface9*> allocated;  // not owned: identities only
};

} // namespace test_support
