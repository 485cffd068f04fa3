/*
 * Decides whether a drag may be dropped on the player window and hands the dropped paths to its
 * open_items. DragEnter reads the paths out of the data object, checks them on disk and keeps the
 * answer in effect, which DragOver repeats and DragLeave clears. Drop extracts and checks the
 * paths afresh. The object counts its own references and deletes itself on the last Release.
 */
#include "shell/drop_target.h"

#include "utility/scope_guard.h"

#include <shellapi.h>

#include <vector>

namespace {

bool all_exist(const std::vector<std::wstring>& paths)
{
    // A drag without paths must be refused; the loop alone would let an empty list pass.
    if (paths.empty()) return false;
    for (const std::wstring& path : paths)
        if (path.empty() || ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    return true;
}

} // namespace

std::vector<std::wstring> dropped_paths(IDataObjectPtr data)
{
    std::vector<std::wstring> paths;
    if (!data) return paths;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL};
    if (data->QueryGetData(&format) != S_OK) return paths;

    STGMEDIUM medium = {};
    if (data->GetData(&format, &medium) != S_OK) return paths;
    // From here on every return frees the medium, which GetData handed over to this caller.
    utility::scope_guard release_medium(::ReleaseStgMedium, &medium);
    if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) return paths;

    HDROP drop = static_cast<HDROP>(medium.hGlobal);
    // The index 0xFFFFFFFF asks for the number of paths instead of a path.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        // The length leaves out the terminating null, so a path of 20 characters needs a buffer of
        // 21.
        std::vector<wchar_t> path(static_cast<size_t>(length) + 1, L'\0');
        const UINT copied = length == 0 ? 0 : ::DragQueryFileW(drop, i, path.data(), length + 1);
        paths.emplace_back(path.data(), copied <= length ? copied : length);
    }
    return paths;
}

bool accepts_drop(IDataObjectPtr data)
{
    return all_exist(dropped_paths(data));
}

// The count starts at 0: the creator must take a reference before any Release.
player_window::drop_target::drop_target(player_window* target_window)
    : ref_count(0), window(target_window), effect(DROPEFFECT_NONE)
{
}

player_window::drop_target::~drop_target() = default;

HRESULT STDMETHODCALLTYPE player_window::drop_target::QueryInterface(REFIID id, void** result)
{
    if (result == nullptr) return E_POINTER;
    if (id == IID_IDropTarget || id == IID_IUnknown) {
        AddRef();
        *result = static_cast<IDropTarget*>(this);
        return S_OK;
    }
    *result = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE player_window::drop_target::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&ref_count));
}

ULONG STDMETHODCALLTYPE player_window::drop_target::Release()
{
    const LONG count = ::InterlockedDecrement(&ref_count);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE player_window::drop_target::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect_io)
{
    if (effect_io == nullptr) return E_INVALIDARG;
    // One missing path refuses the whole drag, and so does a source that does not offer copying.
    effect = accepts_drop(data) && (*effect_io & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    *effect_io = effect;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE player_window::drop_target::DragOver(DWORD, POINTL, DWORD* effect_io)
{
    // DragOver comes again and again during a drag and carries no data object, so the stored
    // answer is used without touching the disk.
    if (effect_io == nullptr) return E_INVALIDARG;
    *effect_io = effect;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE player_window::drop_target::DragLeave()
{
    effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE player_window::drop_target::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect_io)
{
    // The drop is judged again: a target called without a fitting
    // DragEnter, or whose files went away since, opens nothing.
    const std::vector<std::wstring> paths = dropped_paths(data);
    if (all_exist(paths))
        window->open_items(paths);
    else
        effect = DROPEFFECT_NONE;
    if (effect_io != nullptr) *effect_io = effect;
    return S_OK;
}
