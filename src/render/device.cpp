// The player core's Direct3D object and device: created, checked, replaced
// and destroyed on the main thread, at the render thread's request.
#include "player/tolvik.h"

#include "render/allocator_presenter.h"
#include "render/device_replacement.h"
#include "render/device_setup.h"
#include "render/device_status.h"
#include "render/player_scene.h"
#include "render/renderer_device_change.h"
#include "render/texture_caps.h"
#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <cassert>
#include <optional>
#include <utility>

namespace {

// Direct3D is only ever called on the thread that owns the player window.
[[maybe_unused]] bool on_window_thread(HWND window)
{
    return window == nullptr || ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId();
}

// Puts `next` in the member's place under the lock the render thread's
// monitor check holds; the old object is released after the lock.
template <class pointer>
void replace_held(utility::critical_section& lock, pointer& member, pointer next)
{
    {
        utility::scoped_lock hold(lock);
        std::swap(member, next);
    }
}

// The adapter a device for a window on `monitor` is made on: the first
// whose monitor it is, or adapter 0 when no adapter reports that monitor.
UINT adapter_for(IDirect3D9* direct3d, HMONITOR monitor)
{
    for (UINT i = 0, count = direct3d->GetAdapterCount(); i < count; ++i)
        if (direct3d->GetAdapterMonitor(i) == monitor) return i;
    return 0;
}

} // namespace

void tolvik::create_direct3d()
{
    assert(on_window_thread(main_window.get_handle()));
    IDirect3D9Ptr created = create_direct3d_object();
    replace_held(device_lock, direct3d, created);
}

void tolvik::create_device()
{
    HWND window = main_window.get_handle();
    assert(on_window_thread(window));
    if (!scene) _com_issue_error(E_POINTER);

    if (!direct3d) _com_issue_error(E_POINTER);
    const UINT adapter = adapter_for(direct3d, ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));

    D3DDISPLAYMODE mode;
    utility::com_check(direct3d->GetAdapterDisplayMode(adapter, &mode));
    D3DCAPS9 caps;
    utility::com_check(direct3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps));
    require_texture_caps(caps, window);

    present_parameters = presentation_parameters(mode, window);
    replace_held(device_lock, device, IDirect3DDevice9Ptr());
    // The runtime may rewrite what it is given; the stored copy stays as set.
    D3DPRESENT_PARAMETERS parameters = present_parameters;
    IDirect3DDevice9Ptr created;
    utility::com_check(direct3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window, device_behaviour_flags, &parameters, &created));
    replace_held(device_lock, device, created);
    created = nullptr;
    monitor_may_have_changed();

    // A device without its states or the scene's objects would be kept for
    // good (a device exists, so none is asked for again, and the presenter
    // is never given it): it goes, and the render thread asks for another.
    utility::scope_guard drop_unfinished([this] {
        scene->invalidate_device_objects();
        scene->delete_device_objects();
        replace_held(device_lock, device, IDirect3DDevice9Ptr());
    });
    set_device_states(device);

    utility::com_check(scene->create_device_objects(device));
    utility::com_check(scene->restore_device_objects());
    drop_unfinished.dismiss();
    // Nothing is on the new device's back buffer yet.
    drawn_look.reset();
}

void tolvik::reset_device()
{
    assert(on_window_thread(main_window.get_handle()));
    // During a load the replacement waits for the medium it loads (the
    // medium may have to leave the graph first); once noted is enough, and
    // the render thread asks for none meanwhile.
    utility::scoped_try_lock hold(player_lock);
    if (!hold.locked) {
        if (!device_reset_deferred) after_load([this] { reset_device(); });
        device_reset_deferred = true;
        return;
    }
    device_reset_deferred = false;
    // However it ends, a replacement asked for is answered: the render
    // thread may ask again (from the new device, or for want of one).
    utility::scope_guard answered([this] { reset_waiting = false; });
    if (!scene) _com_issue_error(E_POINTER);
    // Wine's renderer ignores ChangeD3DDevice and goes on presenting
    // surfaces of the replaced device, which then outlives it beside the new
    // device on the same window; its last release there can spin for good
    // or fault in wined3d (docs/wine.md). The medium leaves the graph first,
    // so that the device goes as it does with nothing loaded, and comes back
    // on the new one where it stood. Should the new device fail, it stays
    // out, as after a load that failed.
    std::optional<medium_place> place;
    if (has_video && media_control && media_seeking && !renderer_follows_device_change())
        place = take_medium_out();
    // Never reset in place: the device is always replaced.
    replace_device(
        presenter, *scene, [this] { replace_held(device_lock, device, IDirect3DDevice9Ptr()); },
        [this] {
            create_device();
            return device.GetInterfacePtr();
        });
    if (place) put_medium_back(*place);
}

void tolvik::check_device()
{
    assert(on_window_thread(main_window.get_handle()));
    const HRESULT hr = device->TestCooperativeLevel();
    const char* name = device_status_name(hr);
    if (name == nullptr) return;
    utility::dout << name << std::endl;
    // A lost device waits until it can be reset; the next tick checks again.
    if (hr == D3DERR_DEVICENOTRESET) reset_device();
}

void tolvik::destroy_device()
{
    assert(on_window_thread(main_window.get_handle()));
    if (scene) scene->delete_device_objects();
    replace_held(device_lock, device, IDirect3DDevice9Ptr());
}

void tolvik::release_direct3d()
{
    assert(on_window_thread(main_window.get_handle()));
    if (direct3d) replace_held(device_lock, direct3d, IDirect3D9Ptr());
}

bool tolvik::has_device()
{
    utility::scoped_lock hold(device_lock);
    return static_cast<bool>(device);
}

bool tolvik::monitor_changed()
{
    // Read before the device: a replacement after this point moves the
    // count on, so an answer found for the old device is not kept for the new.
    const std::uint32_t placement = monitor_placement.load();
    // Held for the whole check: the main thread cannot replace or release
    // the device or the Direct3D object meanwhile, and this thread never
    // holds a reference of its own, so their last release is always the
    // main thread's (never this thread's, while the main thread makes the
    // next device on the same window).
    utility::scoped_lock hold(device_lock);
    // Without a device the tick is refused (traced, nothing drawn) as every
    // operation that needs one is.
    if (!device || !direct3d) utility::com_check(E_POINTER);
    // Each look-up is several round trips to the window system under Wine,
    // on every tick: the monitors are looked up only after something they
    // depend on changed, or while they differ.
    if (monitor_same_at == placement) return false;
    D3DDEVICE_CREATION_PARAMETERS creation;
    utility::com_check(device->GetCreationParameters(&creation));
    // Changed when a new device would go on another adapter: a window on a
    // monitor that no adapter reports gets adapter 0 again, and replacing
    // the device would change nothing.
    const bool changed =
        adapter_for(direct3d, ::MonitorFromWindow(main_window.get_handle(), MONITOR_DEFAULTTONEAREST)) !=
        creation.AdapterOrdinal;
    if (changed)
        monitor_same_at.reset();
    else
        monitor_same_at = placement;
    return changed;
}

void tolvik::monitor_may_have_changed()
{
    ++monitor_placement;
}

void tolvik::ask_for_repaint()
{
    // The render thread's next tick draws it.
    repaint_wanted = true;
}
