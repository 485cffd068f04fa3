// A graph manager whose sources open slowly, for the tests of what the
// player does while a load waits for its source.
#pragma once

#include "utility/com_ptr.h"

#include <atomic>

// The graph manager's object, whose RenderFile opens the source only after
// a wait (or once `release` is signalled): a source as slow as an HTTP server
// that answers late. It holds a lock of its own through RenderFile, which its
// filter enumeration waits for, as a graph manager that keeps its graph's
// lock while it builds the graph.
class slow_graph : public IFilterGraph2 {
public:
    slow_graph(IUnknown* manager, const std::atomic<DWORD>& wait, HANDLE entered, HANDLE release)
        : wait(wait), entered(entered), release(release)
    {
        ::InitializeCriticalSection(&building);
        manager->QueryInterface(__uuidof(IFilterGraph2), reinterpret_cast<void**>(&inner));
        unknown = manager;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** result) override
    {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        if (id == IID_IUnknown || id == IID_IFilterGraph || id == IID_IGraphBuilder || id == IID_IFilterGraph2) {
            *result = static_cast<IFilterGraph2*>(this);
            AddRef();
            return S_OK;
        }
        return unknown->QueryInterface(id, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = ::InterlockedDecrement(&references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR file, LPCWSTR playlist) override
    {
        ::EnterCriticalSection(&building);
        ::SetEvent(entered);
        ::WaitForSingleObject(release, wait);
        const HRESULT rendered = inner->RenderFile(file, playlist);
        ::LeaveCriticalSection(&building);
        return rendered;
    }

    // Everything else as the graph manager does it.
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* f, LPCWSTR n) override { return inner->AddFilter(f, n); }
    HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* f) override { return inner->RemoveFilter(f); }
    HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters** e) override
    {
        ::EnterCriticalSection(&building);
        const HRESULT listed = inner->EnumFilters(e);
        ::LeaveCriticalSection(&building);
        return listed;
    }
    HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR n, IBaseFilter** f) override
    {
        return inner->FindFilterByName(n, f);
    }
    HRESULT STDMETHODCALLTYPE ConnectDirect(IPin* o, IPin* i, const AM_MEDIA_TYPE* t) override
    {
        return inner->ConnectDirect(o, i, t);
    }
    HRESULT STDMETHODCALLTYPE Reconnect(IPin* p) override { return inner->Reconnect(p); }
    HRESULT STDMETHODCALLTYPE Disconnect(IPin* p) override { return inner->Disconnect(p); }
    HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override { return inner->SetDefaultSyncSource(); }
    HRESULT STDMETHODCALLTYPE Connect(IPin* o, IPin* i) override { return inner->Connect(o, i); }
    HRESULT STDMETHODCALLTYPE Render(IPin* o) override { return inner->Render(o); }
    HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR f, LPCWSTR n, IBaseFilter** s) override
    {
        return inner->AddSourceFilter(f, n, s);
    }
    HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR f) override { return inner->SetLogFile(f); }
    HRESULT STDMETHODCALLTYPE Abort() override { return inner->Abort(); }
    HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override { return inner->ShouldOperationContinue(); }
    HRESULT STDMETHODCALLTYPE AddSourceFilterForMoniker(IMoniker* m, IBindCtx* c, LPCWSTR n, IBaseFilter** s) override
    {
        return inner->AddSourceFilterForMoniker(m, c, n, s);
    }
    HRESULT STDMETHODCALLTYPE ReconnectEx(IPin* p, const AM_MEDIA_TYPE* t) override { return inner->ReconnectEx(p, t); }
    HRESULT STDMETHODCALLTYPE RenderEx(IPin* p, DWORD f, DWORD* c) override { return inner->RenderEx(p, f, c); }

private:
    virtual ~slow_graph() { ::DeleteCriticalSection(&building); }
    IUnknownPtr unknown;
    IFilterGraph2Ptr inner;
    const std::atomic<DWORD>& wait;
    const HANDLE entered;
    const HANDLE release;
    CRITICAL_SECTION building;
    LONG references = 1;
};
