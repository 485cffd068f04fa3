// Attaching a new allocator-presenter to the renderer, and what the
// presenter asks of the player core.
#include "player/tolvik.h"

#include "render/allocator_presenter.h"
#include "utility/com_error.h"
#include "utility/scoped_lock.h"

void tolvik::create_presenter(IBaseFilter* renderer, HWND window)
{
    utility::scoped_lock hold(player_lock);
    if (renderer == nullptr) _com_issue_error(E_POINTER);
    // The renderer allocates its surfaces on this device; without one it
    // faults (under Wine) instead of failing.
    if (!device) _com_issue_error(E_POINTER);
    IVMRSurfaceAllocatorNotify9Ptr notify;
    utility::com_check(
        renderer->QueryInterface(__uuidof(IVMRSurfaceAllocatorNotify9), reinterpret_cast<void**>(&notify)));

    allocator_presenter* created = new allocator_presenter(this, device);
    presenter = created;
    surface_allocator = static_cast<IVMRSurfaceAllocator9*>(created);

    utility::com_check(notify->AdviseSurfaceAllocator(allocator_id, surface_allocator));
    utility::com_check(created->AdviseNotify(notify));
    utility::com_check(notify->SetD3DDevice(device, ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)));
    notify = nullptr;
}

dimensions tolvik::current_video_size()
{
    // Asked on the renderer's streaming thread; the sizing code writes it.
    utility::scoped_lock hold(size_lock);
    return video_size;
}

HANDLE tolvik::frame_event()
{
    // Asked for once a frame: the medium has shown a picture.
    frame_presented = true;
    ++frames_presented;
    return render_event;
}

HWND tolvik::video_window()
{
    return main_window.get_handle();
}
