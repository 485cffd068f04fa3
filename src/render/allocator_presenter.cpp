#include "render/allocator_presenter.h"

#include "render/aspect_correction.h"
#include "utility/com_error.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <cstring>
#include <utility>

namespace {

const char initialize_device_signature[] =
    "long __cdecl allocator_presenter::InitializeDevice(unsigned __int64,struct _VMR9AllocationInfo *,unsigned long *)";
const char present_image_signature[] =
    "long __cdecl allocator_presenter::PresentImage(unsigned __int64,struct _VMR9PresentationInfo *)";

dimensions size_of(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC description = {};
    utility::com_check(surface->GetDesc(&description));
    return {static_cast<int>(description.Width), static_cast<int>(description.Height)};
}

dimensions size_of(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC description = {};
    utility::com_check(texture->GetLevelDesc(0, &description));
    return {static_cast<int>(description.Width), static_cast<int>(description.Height)};
}

// The rows a surface of this format holds: a 4:2:0 planar format keeps its
// chroma planes below the luma rows, at the same pitch in all (YV12's two
// planes side by side in half the pitch).
UINT stored_rows(const D3DSURFACE_DESC& description)
{
    switch (static_cast<DWORD>(description.Format)) {
    case MAKEFOURCC('Y', 'V', '1', '2'):
    case MAKEFOURCC('I', '4', '2', '0'):
    case MAKEFOURCC('I', 'Y', 'U', 'V'):
    case MAKEFOURCC('N', 'V', '1', '2'): return description.Height + (description.Height + 1) / 2;
    default: return description.Height;
    }
}

// `from` into `to`, of the same format and size; false where the two are
// laid out apart (another pitch) or cannot be locked.
bool copy_surface(IDirect3DSurface9* from, IDirect3DSurface9* to)
{
    D3DSURFACE_DESC description;
    if (FAILED(from->GetDesc(&description))) return false;
    D3DLOCKED_RECT source = {}, target = {};
    if (FAILED(from->LockRect(&source, nullptr, D3DLOCK_READONLY))) return false;
    utility::scope_guard unlock_source([from] { from->UnlockRect(); });
    if (FAILED(to->LockRect(&target, nullptr, 0))) return false;
    utility::scope_guard unlock_target([to] { to->UnlockRect(); });
    if (source.Pitch != target.Pitch || source.Pitch <= 0) return false;
    std::memcpy(target.pBits, source.pBits, static_cast<size_t>(source.Pitch) * stored_rows(description));
    return true;
}

} // namespace

allocator_presenter::allocator_presenter(presenter_host* player, IDirect3DDevice9* device)
    : ref_count(0), device(device), player(player), rendering_prefs(0)
{
    lock.set_rank(utility::lock_rank::presenter);
}

// Members go in reverse order: stream locks, textures, surfaces, the notify
// interface, the device, and last the lock.
allocator_presenter::~allocator_presenter() {}

STDMETHODIMP allocator_presenter::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == __uuidof(IVMRSurfaceAllocator9) || iid == __uuidof(IUnknown)) {
        *object = static_cast<IVMRSurfaceAllocator9*>(this);
    } else if (iid == __uuidof(IVMRImagePresenter9)) {
        *object = static_cast<IVMRImagePresenter9*>(this);
    } else {
        // The configuration part stays private: nothing outside may change
        // the rendering preferences.
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) allocator_presenter::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&ref_count));
}

STDMETHODIMP_(ULONG) allocator_presenter::Release()
{
    const LONG count = ::InterlockedDecrement(&ref_count);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

STDMETHODIMP allocator_presenter::InitializeDevice(DWORD_PTR id, VMR9AllocationInfo* info, DWORD* count)
{
    if (count == nullptr || info == nullptr) return E_POINTER;
    // The helper is given the first element of the buffer array: a request
    // for no buffers has no array to give, and no frame could be presented.
    if (*count == 0) return E_INVALIDARG;
    try {
        utility::scoped_lock hold(lock);
        if (!notify) return E_FAIL;

        // Ask for render-target textures rather than plain render-target surfaces.
        if ((info->dwFlags & VMR9AllocFlag_3DRenderTarget) != 0) info->dwFlags |= VMR9AllocFlag_TextureSurface;

        std::vector<IDirect3DSurface9*> allocated(*count, nullptr);
        // What a failing helper leaves in the array is not ours to release.
        utility::com_check(notify->AllocateSurfaceHelper(info, count, &allocated[0]));
        // The renderer may have lowered the count; the array keeps its length
        // and the missing buffers stay null. The references pass to the map.
        std::vector<IDirect3DSurface9Ptr> buffers(allocated.size());
        for (size_t i = 0; i < allocated.size(); ++i) buffers[i].Attach(allocated[i]);

        // A replaced lock lives on while the render thread holds a share of it.
        stream_locks[id] = utility::make_shared_section(utility::lock_rank::stream);
        const utility::shared_section stream_lock = get_stream_lock(id);
        utility::scoped_lock hold_stream(*stream_lock);

        std::vector<IDirect3DSurface9Ptr>& stream_surfaces = surfaces[id];
        stream_surfaces.clear();
        stream_surfaces = std::move(buffers);

        // The exact size: the device was checked for textures that are not
        // powers of two.
        IDirect3DTexture9Ptr texture;
        utility::com_check(device->CreateTexture(info->dwWidth, info->dwHeight, 1, D3DUSAGE_RENDERTARGET,
                                                 D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr));
        textures[id] = texture;
        presented.erase(id);
        last_frames.erase(id);
        return S_OK;
    } catch (const _com_error& error) {
        utility::trace_com_error(initialize_device_signature, error);
        return error.Error();
    }
}

STDMETHODIMP allocator_presenter::TerminateDevice(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    if (surfaces.find(id) == surfaces.end()) return E_FAIL;
    surfaces.erase(id);
    textures.erase(id);
    presented.erase(id);
    last_frames.erase(id);
    stream_locks.erase(id);
    return S_OK;
}

STDMETHODIMP allocator_presenter::GetSurface(DWORD_PTR id, DWORD index, DWORD, IDirect3DSurface9** surface)
{
    if (surface == nullptr) return E_POINTER;
    *surface = nullptr;
    utility::scoped_lock hold(lock);
    const auto found = surfaces.find(id);
    if (found == surfaces.end() || index >= found->second.size()) return E_FAIL;
    IDirect3DSurface9* entry = found->second[index];
    if (entry == nullptr) return E_POINTER;
    return entry->QueryInterface(__uuidof(IDirect3DSurface9), reinterpret_cast<void**>(surface));
}

STDMETHODIMP allocator_presenter::AdviseNotify(IVMRSurfaceAllocatorNotify9* new_notify)
{
    utility::scoped_lock hold(lock);
    notify = new_notify;
    return S_OK;
}

STDMETHODIMP allocator_presenter::StartPresenting(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    return device && surfaces.find(id) != surfaces.end() ? S_OK : E_FAIL;
}

STDMETHODIMP allocator_presenter::StopPresenting(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    return surfaces.find(id) != surfaces.end() ? S_OK : E_FAIL;
}

STDMETHODIMP allocator_presenter::PresentImage(DWORD_PTR id, VMR9PresentationInfo* info)
{
    if (info == nullptr || info->lpSurf == nullptr) return E_POINTER;
    try {
        utility::scoped_lock hold(lock);
        if (surfaces.find(id) == surfaces.end()) return E_FAIL;

        // The renderer reports the display aspect ratio; the player keeps
        // the display width, so a ratio that implies another width resizes.
        if (player != nullptr) {
            const dimensions size = player->current_video_size();
            const int width = aspect_corrected_width(size, info->szAspectRatio);
            if (width != size.width) player->set_video_size(width, size.height);
        }

        dimensions size = size_of(info->lpSurf);
        if (player != nullptr) size = conversion_size(size, player->shown_placement());
        convert(id, info->lpSurf, size);
        keep_frame(id, info->lpSurf, size);
        if (player != nullptr) ::SetEvent(player->frame_event());
        return S_OK;
    } catch (const _com_error& error) {
        utility::trace_com_error(present_image_signature, error);
        return error.Error();
    }
}

void allocator_presenter::convert(DWORD_PTR id, IDirect3DSurface9* frame, dimensions size)
{
    utility::scoped_lock hold(lock);
    const auto found = textures.find(id);
    if (found == textures.end() || !found->second) _com_issue_error(E_POINTER);
    IDirect3DTexture9Ptr texture = found->second;
    if (size_of(texture) != size) {
        // A texture that cannot be made leaves the one there is, drawn scaled.
        IDirect3DTexture9Ptr resized;
        if (SUCCEEDED(device->CreateTexture(size.width, size.height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                            D3DPOOL_DEFAULT, &resized, nullptr)))
            texture = resized;
    }
    IDirect3DSurface9Ptr target;
    utility::com_check(texture->GetSurfaceLevel(0, &target));
    // Unscaled, texel for pixel; scaled, filtered as the quad would draw it.
    const D3DTEXTUREFILTERTYPE filter = size_of(texture) == size_of(frame) ? D3DTEXF_NONE : D3DTEXF_LINEAR;

    const utility::shared_section stream_lock = get_stream_lock(id);
    if (!stream_lock) _com_issue_error(E_POINTER);
    // The copy also converts the mixer's YUV to the texture's RGB.
    utility::scoped_lock hold_stream(*stream_lock);
    utility::com_check(device->StretchRect(frame, nullptr, target, nullptr, filter));
    textures[id] = texture;
    presented.insert(id);
}

void allocator_presenter::keep_frame(DWORD_PTR id, IDirect3DSurface9* frame, dimensions size)
{
    utility::scoped_lock hold(lock);
    D3DSURFACE_DESC description;
    utility::com_check(frame->GetDesc(&description));
    // Converted texel for texel, the texture holds the whole frame.
    const IDirect3DTexture9Ptr texture = textures[id];
    if (size == size_of(frame)) {
        IDirect3DSurface9Ptr level;
        if (texture && size_of(texture) == size && SUCCEEDED(texture->GetSurfaceLevel(0, &level)))
            last_frames[id] = level;
        else
            last_frames.erase(id);
        return;
    }
    IDirect3DSurface9Ptr& kept = last_frames[id];
    D3DSURFACE_DESC kept_description = {};
    if (kept && (FAILED(kept->GetDesc(&kept_description)) || kept_description.Format != description.Format ||
                 kept_description.Width != description.Width || kept_description.Height != description.Height))
        kept = nullptr;
    // Without a copy a resize while paused shows the texture scaled.
    if (!kept && FAILED(device->CreateOffscreenPlainSurface(description.Width, description.Height,
                                                            description.Format, D3DPOOL_DEFAULT, &kept, nullptr))) {
        last_frames.erase(id);
        return;
    }
    const utility::shared_section stream_lock = get_stream_lock(id);
    if (!stream_lock) _com_issue_error(E_POINTER);
    // A conversion again on the window's thread reads the copy under this lock.
    utility::scoped_lock hold_stream(*stream_lock);
    // Copied byte for byte: Wine's StretchRect between two YUV surfaces
    // does not give the frame back.
    if (!copy_surface(frame, kept)) last_frames.erase(id);
}

STDMETHODIMP allocator_presenter::SetRenderingPrefs(DWORD prefs)
{
    rendering_prefs = prefs;
    return S_OK;
}

STDMETHODIMP allocator_presenter::GetRenderingPrefs(DWORD* prefs)
{
    if (prefs == nullptr) return E_POINTER;
    *prefs = rendering_prefs;
    return S_OK;
}

void allocator_presenter::on_device_lost()
{
    utility::scoped_lock hold(lock);
    device = nullptr;
    surfaces.clear();
    textures.clear();
    presented.clear();
    last_frames.clear();
    stream_locks.clear();
}

void allocator_presenter::on_device_reset(IDirect3DDevice9* new_device)
{
    IVMRSurfaceAllocatorNotify9Ptr renderer;
    {
        utility::scoped_lock hold(lock);
        device = new_device;
        renderer = notify;
    }
    HWND window = player != nullptr ? player->video_window() : nullptr;
    // Called without the lock: the renderer may wait for its streaming
    // thread, which may itself be waiting for the lock in PresentImage. The
    // renderer answers by initialising its streams again.
    utility::com_check(renderer->ChangeD3DDevice(new_device, ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)));
}

IDirect3DTexture9Ptr allocator_presenter::get_texture(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    const auto found = textures.find(id);
    return found != textures.end() ? found->second : IDirect3DTexture9Ptr();
}

IDirect3DTexture9Ptr allocator_presenter::get_presented_texture(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    return presented.count(id) != 0 ? get_texture(id) : IDirect3DTexture9Ptr();
}

IDirect3DTexture9Ptr allocator_presenter::get_presented_texture(DWORD_PTR id, const picture_placement& placement)
{
    utility::scoped_lock hold(lock);
    const IDirect3DTexture9Ptr texture = get_presented_texture(id);
    if (!texture || !device) return texture;
    try {
        // The whole frame: the texture it was converted into at its own
        // size, or the presenter's copy of it.
        const auto kept = last_frames.find(id);
        if (kept == last_frames.end() || !kept->second) return texture;
        const IDirect3DSurface9Ptr frame = kept->second;
        const dimensions wanted = conversion_size(size_of(frame), placement);
        if (size_of(texture) == wanted) return texture;
        convert(id, frame, wanted);
    } catch (const _com_error&) {
        // The texture as it is, drawn scaled until the next frame: not traced.
        return texture;
    }
    return get_texture(id);
}

utility::shared_section allocator_presenter::get_stream_lock(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    const auto found = stream_locks.find(id);
    return found != stream_locks.end() ? found->second : utility::shared_section();
}
