// A filter with no pins, for putting named filters into a real graph;
// optionally it offers property pages (a list of page ids of its own).
#pragma once

#include "utility/com_ptr.h"

#include <string>
#include <vector>

namespace shell_test {

// Both bases derive from IUnknown, but one counter serves them. An object starts with no
// references and deletes itself when the last is released, so it must be created with new and held
// by a pointer at once.
class fake_filter : public IBaseFilter, public ISpecifyPropertyPages {
public:
    fake_filter(const wchar_t* filter_name, bool pages) : name(filter_name), has_pages(pages) {}
    virtual ~fake_filter() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** result) override
    {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        // IUnknown gets the same pointer as IBaseFilter. COM compares objects by their IUnknown
        // pointer, so it must not depend on the interface asked through.
        if (id == IID_IUnknown || id == IID_IBaseFilter || id == IID_IMediaFilter || id == IID_IPersist)
            *result = static_cast<IBaseFilter*>(this);
        else if (id == IID_ISpecifyPropertyPages && has_pages)
            *result = static_cast<ISpecifyPropertyPages*>(this);
        if (*result == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const LONG count = ::InterlockedDecrement(&references);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }

    // IPersist, IMediaFilter
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override
    {
        *id = CLSID_NULL;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE* state) override
    {
        *state = State_Stopped;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override
    {
        *clock = nullptr;
        return S_OK;
    }

    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin** pin) override
    {
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
    }
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override
    {
        // Copies at most 127 characters and writes no terminator if the name is that long or
        // longer, so the next line sets one.
        wcsncpy(info->achName, name.c_str(), MAX_FILTER_NAME - 1);
        info->achName[MAX_FILTER_NAME - 1] = L'\0';
        info->pGraph = graph;
        // The caller receives its own reference to the graph and has to release it.
        if (graph != nullptr) graph->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* joined, LPCWSTR) override
    {
        // A null graph means the filter is leaving, which clears the pointer. The name given by
        // the graph is ignored: QueryFilterInfo keeps reporting the constructor's.
        graph = joined;  // not held, as filters do
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

    // ISpecifyPropertyPages
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* list) override
    {
        ++pages_asked;
        list->cElems = 0;
        // The list has no pages, but still gets a real block, so the caller has a non-null pointer
        // to free with CoTaskMemFree.
        list->pElems = static_cast<GUID*>(::CoTaskMemAlloc(sizeof(GUID)));
        return list->pElems != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    volatile LONG references = 0;
    std::wstring name;
    bool has_pages;
    IFilterGraph* graph = nullptr;
    int pages_asked = 0;
};

} // namespace shell_test
