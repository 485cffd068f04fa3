// A data object carrying files as CF_HDROP, the way a file manager's drag
// offers them: aspect and index are not looked at for that format.
#pragma once

#include "utility/com_ptr.h"

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace shell_test {

// Starts with no references and deletes itself on the last Release, so it must be created with new
// and held before a callee takes and releases it.
class hdrop_data_object : public IDataObject {
public:
    // With offer_hdrop false it carries only text, no files.
    explicit hdrop_data_object(std::vector<std::wstring> paths, bool offer_hdrop = true)
        : files(std::move(paths)), hdrop(offer_hdrop)
    {
    }
    virtual ~hdrop_data_object() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** result) override
    {
        if (result == nullptr) return E_POINTER;
        if (id == IID_IUnknown || id == IID_IDataObject) {
            *result = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG count = ::InterlockedDecrement(&references);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        // Counted before the format is checked, so refused requests are included.
        ++data_requests;
        // Shares the checks of QueryGetData, so what is offered and what is delivered can't
        // differ.
        HRESULT hr = QueryGetData(format);
        if (hr != S_OK) return hr;
        medium->tymed = TYMED_HGLOBAL;
        // A fresh block for each request. With pUnkForRelease null, it belongs to the receiver,
        // whose ReleaseStgMedium frees it.
        medium->hGlobal = make_hdrop();
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        if (format == nullptr) return E_INVALIDARG;
        // With hdrop false this refuses every format, which makes the object one without files,
        // whatever paths it was given.
        if (!hdrop || format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        // tymed is a set of bits: a request for a global block or a stream passes, one for a
        // stream alone doesn't.
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // A DROPFILES block: the header, then the wide paths, then an empty one.
    HGLOBAL make_hdrop() const
    {
        // Starts at 1 for the empty path that ends the list. Paths of 8 and 9 characters give 1 +
        // 9 + 10 = 20.
        size_t characters = 1;
        for (const std::wstring& f : files) characters += f.size() + 1;
        // GHND zeroes the block, so the header fields not set below, the drop point among them,
        // are zero.
        HGLOBAL block = ::GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
        if (block == nullptr) return nullptr;
        DROPFILES* header = static_cast<DROPFILES*>(::GlobalLock(block));
        // The offset in bytes from the start of the block to the first path, which is right behind
        // the header.
        header->pFiles = sizeof(DROPFILES);
        header->fWide = TRUE;
        wchar_t* text = reinterpret_cast<wchar_t*>(header + 1);
        for (const std::wstring& f : files) {
            // The extra character is the path's own terminator, which separates it from the next.
            // With no files the loop is skipped and the list is a lone terminator.
            std::memcpy(text, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
            text += f.size() + 1;
        }
        *text = L'\0';
        ::GlobalUnlock(block);
        return block;
    }

    volatile LONG references = 0;
    std::vector<std::wstring> files;
    bool hdrop;
    int data_requests = 0;
};

} // namespace shell_test
