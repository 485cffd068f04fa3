/*
 * Lets the player window open a single file dropped on it. DragEnter examines the data object and
 * remembers the resulting effect, DragOver repeats that answer, and Drop extracts the path again
 * and hands it to the window. Both checks use dropped_path and is_openable_file.
 */
#include "shell/drop_target.h"

#include "utility/scope_guard.h"

#include <shellapi.h>

#include <vector>

namespace {

bool is_openable_file(const std::wstring& path)
{
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

std::wstring dropped_path(IDataObjectPtr data)
{
    if (!data) return std::wstring();
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL};
    if (data->QueryGetData(&format) != S_OK) return std::wstring();

    STGMEDIUM medium = {};
    if (data->GetData(&format, &medium) != S_OK) return std::wstring();
    // A medium from GetData belongs to the caller; the guard releases it on each return below.
    utility::scope_guard release_medium(::ReleaseStgMedium, &medium);
    if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) return std::wstring();

    HDROP drop = static_cast<HDROP>(medium.hGlobal);
    // The index 0xFFFFFFFF asks for the number of files, and anything but one is refused.
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return std::wstring();
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    if (length == 0) return std::wstring();
    // The reported length leaves out the terminator: a path of 10 characters needs a buffer of 11.
    std::vector<wchar_t> path(static_cast<size_t>(length) + 1, L'\0');
    const UINT copied = ::DragQueryFileW(drop, 0, path.data(), length + 1);
    return std::wstring(path.data(), copied <= length ? copied : length);
}

bool accepts_drop(IDataObjectPtr data)
{
    return is_openable_file(dropped_path(data));
}

// The count starts at 0, so whoever creates the object must take a reference; the first AddRef and
// Release pair destroys it.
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
    // The count is kept in a local because the member is gone once the object has deleted itself.
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE player_window::drop_target::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect_io)
{
    if (effect_io == nullptr) return E_INVALIDARG;
    // Copy is offered only if the source allows it too. The answer is stored because DragOver gets
    // no data object to judge.
    effect = accepts_drop(data) && (*effect_io & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    *effect_io = effect;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE player_window::drop_target::DragOver(DWORD, POINTL, DWORD* effect_io)
{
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
    // DragEnter, or whose file went away since, opens nothing.
    const std::wstring path = dropped_path(data);
    if (is_openable_file(path))
        window->open_media(path);
    else
        effect = DROPEFFECT_NONE;
    // When the file is opened, this reports the effect that DragEnter settled on.
    if (effect_io != nullptr) *effect_io = effect;
    return S_OK;
}
