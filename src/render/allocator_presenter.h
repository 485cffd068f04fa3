// The VMR-9's renderless allocator-presenter: the renderer allocates its
// surfaces on the player's device, and every presented frame is converted
// into the stream's own texture for the scene to draw, at the size the
// picture is shown at when that pays (picture_conversion.h).
#pragma once

#include "render/device_loss_handler.h"
#include "render/presenter_host.h"
#include "utility/com_ptr.h"
#include "utility/critical_section.h"

#include <map>
#include <set>
#include <vector>

class allocator_presenter : public IVMRSurfaceAllocator9,
                            public IVMRImagePresenter9,
                            public IVMRImagePresenterConfig9,
                            public device_loss_handler {
public:
    // A null player gives a presenter that copies frames but reports
    // neither sizes nor frames.
    allocator_presenter(presenter_host* player, IDirect3DDevice9* device);
    allocator_presenter(const allocator_presenter&) = delete;
    allocator_presenter& operator=(const allocator_presenter&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IVMRSurfaceAllocator9
    STDMETHODIMP InitializeDevice(DWORD_PTR id, VMR9AllocationInfo* info, DWORD* count) override;
    STDMETHODIMP TerminateDevice(DWORD_PTR id) override;
    STDMETHODIMP GetSurface(DWORD_PTR id, DWORD index, DWORD flags, IDirect3DSurface9** surface) override;
    STDMETHODIMP AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) override;
    virtual ~allocator_presenter();

    // IVMRImagePresenter9
    STDMETHODIMP StartPresenting(DWORD_PTR id) override;
    STDMETHODIMP StopPresenting(DWORD_PTR id) override;
    STDMETHODIMP PresentImage(DWORD_PTR id, VMR9PresentationInfo* info) override;

    // IVMRImagePresenterConfig9
    STDMETHODIMP SetRenderingPrefs(DWORD prefs) override;
    STDMETHODIMP GetRenderingPrefs(DWORD* prefs) override;

    // device_loss_handler
    void on_device_lost() override;
    void on_device_reset(IDirect3DDevice9* device) override;

    // For the render path: a new reference to the stream's texture, and a
    // share of its lock; empty when the stream has none.
    IDirect3DTexture9Ptr get_texture(DWORD_PTR id);
    // The stream's texture once a frame has been copied into it: a new
    // texture holds whatever the video memory held, and is not to be shown.
    IDirect3DTexture9Ptr get_presented_texture(DWORD_PTR id);
    // The same for a picture placed so: a texture converted for another
    // size is converted again (a resize while paused shows the frame at the
    // new size at once) from the whole frame: the texture it was converted
    // into at its own size, or the presenter's copy of it. When that fails
    // the texture is as it was, and is drawn scaled until the next frame.
    IDirect3DTexture9Ptr get_presented_texture(DWORD_PTR id, const picture_placement& placement);
    utility::shared_section get_stream_lock(DWORD_PTR id);

    volatile LONG ref_count;
    utility::critical_section lock;
    IDirect3DDevice9Ptr device;
    IVMRSurfaceAllocatorNotify9Ptr notify;
    std::map<DWORD_PTR, std::vector<IDirect3DSurface9Ptr>> surfaces;
    std::map<DWORD_PTR, IDirect3DTexture9Ptr> textures;
    // The streams whose texture has had a frame copied into it.
    std::set<DWORD_PTR> presented;
    // Each stream's last frame whole: the level of the texture it was
    // converted into at its own size, or a copy out of the renderer's surface
    // when it was converted to a smaller one. Never the renderer's surface:
    // the renderer writes the next sample into it while the player is
    // paused, so it no longer holds the frame on the screen.
    std::map<DWORD_PTR, IDirect3DSurface9Ptr> last_frames;
    std::map<DWORD_PTR, utility::shared_section> stream_locks;
    presenter_host* player;
    DWORD rendering_prefs;

private:
    // `frame` converted into the stream's texture at `size` (under `lock`
    // and the stream's lock), a new texture when the size changes (the old
    // one lives on while the render thread holds it).
    void convert(DWORD_PTR id, IDirect3DSurface9* frame, dimensions size);
    // Keeps the whole of `frame` after its conversion to `size`.
    void keep_frame(DWORD_PTR id, IDirect3DSurface9* frame, dimensions size);
};
