#include "player/tolvik.h"

#include "caps_override.h"
#include "device_fixture.h"
#include "fake_allocator_notify.h"
#include "message_box_recorder.h"
#include "monitor_override.h"
#include "recording_scene.h"
#include "render/allocator_presenter.h"
#include "render/player_scene.h"
#include "render/texture_caps.h"
#include "support/debug_capture.h"
#include "support/player_harness.h"
#include "support/reference_count.h"
#include "support/test_media.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using render_test::caps_override;
using render_test::install_recording_scene;
using render_test::movable_monitor;
using render_test::recording_scene;
using test_support::reference_count;
using test_support::debug_capture;
using test_support::media_path;
using test_support::player_harness;

namespace {

typedef std::vector<std::string> journal;

class device_test : public ::testing::Test {
protected:
    render_test::message_box_recorder boxes;
};

TEST_F(device_test, the_direct3d_object_is_the_extended_one_where_the_system_has_it)
{
    player_harness harness(player_harness::with_window);
    tolvik& player = harness.player();
    player.create_direct3d();
    ASSERT_TRUE(player.direct3d);
    IDirect3D9ExPtr extended;
    EXPECT_EQ(S_OK, player.direct3d->QueryInterface(__uuidof(IDirect3D9Ex), reinterpret_cast<void**>(&extended)));
    // Gives back the reference QueryInterface added, so that the count taken further down has only
    // the test's own pointer in it.
    extended = nullptr;

    // A second creation replaces the first object and lets it go.
    IDirect3D9Ptr first = player.direct3d;
    player.create_direct3d();
    EXPECT_NE(first.GetInterfacePtr(), player.direct3d.GetInterfacePtr());
    // The one reference left is `first` itself: the player holds none on the object it replaced.
    EXPECT_EQ(1u, reference_count(first));

    player.release_direct3d();
    EXPECT_FALSE(player.direct3d);
    player.release_direct3d();  // nothing left to release
}

TEST_F(device_test, the_device_covers_the_desktop_and_has_the_fixed_states)
{
    player_harness harness(player_harness::with_device);
    tolvik& player = harness.player();
    ASSERT_TRUE(player.device);
    HWND window = player.main_window.get_handle();

    D3DDISPLAYMODE mode;
    ASSERT_EQ(S_OK, player.direct3d->GetAdapterDisplayMode(0, &mode));
    const D3DPRESENT_PARAMETERS& p = player.present_parameters;
    EXPECT_EQ(mode.Width, p.BackBufferWidth);
    EXPECT_EQ(mode.Height, p.BackBufferHeight);
    EXPECT_EQ(mode.Format, p.BackBufferFormat);
    EXPECT_EQ(1u, p.BackBufferCount);
    EXPECT_EQ(D3DMULTISAMPLE_NONE, p.MultiSampleType);
    EXPECT_EQ(0u, p.MultiSampleQuality);
    EXPECT_EQ(D3DSWAPEFFECT_COPY, p.SwapEffect);
    EXPECT_EQ(window, p.hDeviceWindow);
    EXPECT_TRUE(p.Windowed);
    EXPECT_FALSE(p.EnableAutoDepthStencil);
    EXPECT_EQ(DWORD(D3DPRESENTFLAG_VIDEO), p.Flags);
    EXPECT_EQ(0u, p.FullScreen_RefreshRateInHz);
    EXPECT_EQ(UINT(D3DPRESENT_INTERVAL_ONE), p.PresentationInterval);

    D3DDEVICE_CREATION_PARAMETERS creation;
    ASSERT_EQ(S_OK, player.device->GetCreationParameters(&creation));
    EXPECT_EQ(0u, creation.AdapterOrdinal);  // the only monitor's adapter
    EXPECT_EQ(D3DDEVTYPE_HAL, creation.DeviceType);
    EXPECT_EQ(window, creation.hFocusWindow);
    EXPECT_EQ(0x844u, creation.BehaviorFlags);

    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } render_states[] = {
        {D3DRS_CULLMODE, D3DCULL_NONE},        {D3DRS_LIGHTING, FALSE},
        {D3DRS_ALPHABLENDENABLE, TRUE},        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ZENABLE, D3DZB_FALSE},
        {D3DRS_ZWRITEENABLE, FALSE},
    };
    for (const auto& s : render_states) {
        SCOPED_TRACE(s.state);
        DWORD value = 0xDEAD;
        EXPECT_EQ(S_OK, player.device->GetRenderState(s.state, &value));
        EXPECT_EQ(s.value, value);
    }
    const struct {
        D3DSAMPLERSTATETYPE state;
        DWORD value;
    } sampler_states[] = {
        {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
        {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},   {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
        {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    };
    for (const auto& s : sampler_states) {
        SCOPED_TRACE(s.state);
        DWORD value = 0xDEAD;
        EXPECT_EQ(S_OK, player.device->GetSamplerState(0, s.state, &value));
        EXPECT_EQ(s.value, value);
    }

    // The scene has its objects on the device, restored.
    EXPECT_EQ(player.device.GetInterfacePtr(), player.scene->device.GetInterfacePtr());
    EXPECT_TRUE(player.scene->splash_texture);
    EXPECT_TRUE(player.scene->video_strip->vertex_buffer);
}

// One adapter to imitate: the capability bits caps_override is told to set and to clear, and the
// message box expected from them. The rows name the bits that decide their outcome, so that it
// does not hang on the card the test runs on.
struct refusal_case {
    const char* name;
    DWORD set;
    DWORD clear;
    const wchar_t* message;  // null: the device is made
};

TEST_F(device_test, unsuitable_texture_capabilities_stop_the_player_before_any_device_exists)
{
    const wchar_t* power_of_two = L"Fatal Error: The device does not support non-power of 2 textures.  "
                                  L"tolvik cannot continue. 16";
    const wchar_t* square = L"Fatal Error: The device does not support non-square textures.  tolvik cannot continue. 16";
    const refusal_case cases[] = {
        {"power of two only", D3DPTEXTURECAPS_POW2, D3DPTEXTURECAPS_NONPOW2CONDITIONAL | D3DPTEXTURECAPS_SQUAREONLY,
         power_of_two},
        {"square only", D3DPTEXTURECAPS_SQUAREONLY, D3DPTEXTURECAPS_POW2, square},
        {"both", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, D3DPTEXTURECAPS_NONPOW2CONDITIONAL, power_of_two},
        {"conditional power of two", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL,
         D3DPTEXTURECAPS_SQUAREONLY, nullptr},
        {"any size", 0, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL | D3DPTEXTURECAPS_SQUAREONLY,
         nullptr},
    };
    player_harness harness(player_harness::with_window);
    tolvik& player = harness.player();
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.calls.clear();
        player.create_direct3d();
        caps_override* reporting = new caps_override(player.direct3d, c.set, c.clear);
        player.direct3d.Attach(reporting);  // the real object stays alive inside
        if (c.message == nullptr) {
            EXPECT_NO_THROW(player.create_device());
            EXPECT_TRUE(boxes.calls.empty());
            EXPECT_TRUE(player.device);
        } else {
            EXPECT_THROW(player.create_device(), std::runtime_error);
            ASSERT_EQ(1u, boxes.calls.size());
            const render_test::box_call& box = boxes.calls[0];
            EXPECT_EQ(c.message, box.caption + L": " + box.text + L" " + std::to_wstring(box.style));
            EXPECT_EQ(player.main_window.get_handle(), box.owner);
            EXPECT_FALSE(player.device);
            EXPECT_EQ(0, reporting->devices_created);
        }
        player.destroy_device();
        player.release_direct3d();
    }
}

TEST_F(device_test, a_refused_device_keeps_the_one_there_was)
{
    player_harness harness(player_harness::with_device);
    tolvik& player = harness.player();
    IDirect3DDevice9* before = player.device.GetInterfacePtr();
    // The wrapper is built from the current pointer before Attach lets that pointer go. Attach
    // takes over the new object's first reference without adding one.
    player.direct3d.Attach(new caps_override(player.direct3d, D3DPTEXTURECAPS_SQUAREONLY, 0));
    EXPECT_THROW(player.create_device(), std::runtime_error);
    EXPECT_EQ(before, player.device.GetInterfacePtr());
}

TEST_F(device_test, a_reset_replaces_the_device_and_the_scene_objects_in_order)
{
    player_harness harness(player_harness::with_window);
    tolvik& player = harness.player();
    // The recording scene must be in place before the device is made, or it would miss the first
    // create and restore notices.
    recording_scene* scene = install_recording_scene(player);
    player.create_direct3d();
    player.create_device();
    // The inner parentheses keep the commas between the braces from splitting the macro's
    // arguments.
    ASSERT_EQ((journal{"create", "restore"}), scene->names());
    // Emptied so that the indexes below count from the reset: 0 is invalidate, 1 delete, 2 create
    // and 3 restore.
    scene->notices.clear();

    // Holding the old device also keeps its address from being used again, so the comparison of
    // addresses after the reset means two different objects.
    IDirect3DDevice9Ptr old_device = player.device;
    IDirect3DTexture9Ptr old_splash = scene->splash_texture;
    player.reset_device();

    EXPECT_EQ((journal{"invalidate", "delete", "create", "restore"}), scene->names());
    ASSERT_TRUE(player.device);
    EXPECT_NE(old_device.GetInterfacePtr(), player.device.GetInterfacePtr());
    EXPECT_EQ(player.device.GetInterfacePtr(), scene->notices[2].device);
    // The player, the scene and its objects let the old device go.
    old_splash = nullptr;
    // A texture can hold a reference on its device, so the old splash is dropped first. The 1 is
    // then old_device alone.
    EXPECT_EQ(1u, reference_count(old_device));
    // The splash image is loaded again on the new device.
    ASSERT_TRUE(scene->splash_texture);
    IDirect3DDevice9Ptr owner;
    ASSERT_EQ(S_OK, scene->splash_texture->GetDevice(&owner));
    EXPECT_EQ(player.device.GetInterfacePtr(), owner.GetInterfacePtr());
}

TEST_F(device_test, a_usable_device_passes_its_check_untouched)
{
    player_harness harness(player_harness::with_device);
    tolvik& player = harness.player();
    debug_capture capture;
    IDirect3DDevice9* before = player.device.GetInterfacePtr();
    player.check_device();
    EXPECT_EQ(before, player.device.GetInterfacePtr());
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(player.monitor_changed());
}

TEST_F(device_test, without_a_device_the_operations_that_need_one_raise_e_pointer)
{
    player_harness harness(player_harness::with_window);
    tolvik& player = harness.player();
    struct operation {
        const char* name;
        void (*run)(tolvik&);
    };
    // The lambdas capture nothing and so convert to plain function pointers. The harness gives
    // only a window here, so neither a device nor a Direct3D object exists when they run.
    const operation operations[] = {
        {"create_device without Direct3D", [](tolvik& p) { p.create_device(); }},
        {"check_device", [](tolvik& p) { p.check_device(); }},
        {"monitor_changed", [](tolvik& p) { p.monitor_changed(); }},
    };
    for (const operation& o : operations) {
        SCOPED_TRACE(o.name);
        try {
            o.run(player);
            // Reached only if the operation returned. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(E_POINTER, e.Error());
        }
    }
}

// A Direct3D object whose monitor look-up takes a while, and which notes the
// thread of its last release.
class slow_monitor_direct3d : public caps_override {
public:
    explicit slow_monitor_direct3d(IDirect3D9* real) : caps_override(real, 0, 0) {}
    ~slow_monitor_direct3d() override
    {
        if (released_on != nullptr) *released_on = ::GetCurrentThreadId();
        ::CloseHandle(entered);
    }
    STDMETHODIMP_(HMONITOR) GetAdapterMonitor(UINT adapter) override
    {
        ::SetEvent(entered);
        ::Sleep(300);
        return caps_override::GetAdapterMonitor(adapter);
    }

    DWORD* released_on = nullptr;
    HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

// The render thread's monitor check uses the device and the Direct3D object
// while the main thread may replace or release them. The main thread waits
// for a check under way, and the check holds no reference of its own: the
// last release is the main thread's, never the render thread's (which would
// destroy the old device there while the main thread makes the next one on
// the same window).
TEST_F(device_test, the_main_thread_makes_the_last_release_of_what_the_monitor_check_uses)
{
    player_harness harness(player_harness::with_device);
    tolvik& player = harness.player();
    slow_monitor_direct3d* slow = new slow_monitor_direct3d(player.direct3d);
    player.direct3d.Attach(slow);
    DWORD released_on = 0;
    slow->released_on = &released_on;
    IDirect3DDevice9Ptr device = player.device;

    bool changed = true;
    std::thread render_thread([&] { changed = player.monitor_changed(); });
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(slow->entered, 10000));
    // As the thread ends: the device and the Direct3D object go.
    player.destroy_device();
    // The scene's objects on it go with the scene's invalidation.
    player.scene->invalidate_device_objects();
    EXPECT_EQ(1u, reference_count(device)) << "the check still holds the device";
    device = nullptr;
    player.release_direct3d();
    render_thread.join();
    EXPECT_FALSE(changed);
    EXPECT_EQ(::GetCurrentThreadId(), released_on);
}

TEST_F(device_test, destroying_the_device_tells_only_the_scene)
{
    player_harness harness(player_harness::with_window);
    tolvik& player = harness.player();
    recording_scene* scene = install_recording_scene(player);
    player.create_direct3d();
    player.create_device();
    scene->notices.clear();
    IDirect3DDevice9Ptr device = player.device;
    player.destroy_device();
    // No invalidate notice is expected here, unlike in a reset, which is why the test invalidates
    // the scene itself before it counts references.
    EXPECT_EQ((journal{"delete"}), scene->names());
    EXPECT_FALSE(player.device);
    EXPECT_FALSE(scene->device);
    // The splash image lives until the scene is invalidated or goes.
    scene->invalidate_device_objects();
    EXPECT_EQ(1u, reference_count(device));
}

// The check is made on every tick but looks the monitors up only when
// something they depend on changed: a stale "same monitor" after a move, a
// display change or a new device would leave the device on the wrong adapter.
TEST_F(device_test, the_monitor_check_looks_again_after_whatever_can_change_its_answer)
{
    struct change {
        const char* name;
        void (*make)(tolvik&);
    };
    const change changes[] = {
        {"window moved",
         [](tolvik& p) {
             RECT bounds;
             ASSERT_TRUE(::GetWindowRect(p.main_window.get_handle(), &bounds));
             ASSERT_TRUE(::SetWindowPos(p.main_window.get_handle(), nullptr, bounds.left + 16, bounds.top + 8, 0, 0,
                                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
         }},
        {"display changed",
         [](tolvik& p) { ::SendMessageW(p.main_window.get_handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080)); }},
        {"device replaced", [](tolvik& p) { p.create_device(); }},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.name);
        player_harness harness(player_harness::with_device);
        tolvik& player = harness.player();
        movable_monitor* monitors = new movable_monitor(player.direct3d);
        player.direct3d.Attach(monitors);

        EXPECT_FALSE(player.monitor_changed());
        EXPECT_EQ(1, monitors->lookups.load());
        // Nothing moved: the answer stands without a look-up.
        monitors->where = movable_monitor::on_another_adapter;
        EXPECT_FALSE(player.monitor_changed());
        EXPECT_EQ(1, monitors->lookups.load());

        c.make(player);
        const int before = monitors->lookups.load();
        EXPECT_TRUE(player.monitor_changed());
        EXPECT_GT(monitors->lookups.load(), before);
        // While they differ every tick looks again, so the way back is seen too.
        monitors->where = movable_monitor::as_it_is;
        EXPECT_FALSE(player.monitor_changed());
        // The player's own reference is the only one.
        EXPECT_EQ(1u, reference_count(monitors));
    }
}

// A new device is asked for when it would go on another adapter than the
// one the device is on. A window on a monitor that no adapter reports gets
// adapter 0 again: replacing the device there would change nothing, and
// would be asked for again on every tick.
TEST_F(device_test, the_monitor_check_asks_for_a_device_only_where_a_new_one_would_go_elsewhere)
{
    const struct {
        const char* name;
        movable_monitor::placement where;
        bool changed;
    } cases[] = {
        {"the device's own adapter", movable_monitor::as_it_is, false},
        {"another adapter's monitor", movable_monitor::on_another_adapter, true},
        {"a monitor without an adapter", movable_monitor::on_no_adapter, false},
    };
    player_harness harness(player_harness::with_device);
    tolvik& player = harness.player();
    movable_monitor* monitors = new movable_monitor(player.direct3d);
    player.direct3d.Attach(monitors);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitors->where = c.where;
        player.monitor_may_have_changed();
        EXPECT_EQ(c.changed, player.monitor_changed());
        // The next tick gives the same answer.
        EXPECT_EQ(c.changed, player.monitor_changed());
    }
}

// A scene whose objects cannot be restored on the next devices made; it
// keeps each device it failed on.
class unrestorable_scene : public recording_scene {
public:
    using recording_scene::recording_scene;
    HRESULT restore_device_objects() override
    {
        if (failures_left == 0) return recording_scene::restore_device_objects();
        --failures_left;
        failed_on = device;
        return E_OUTOFMEMORY;
    }
    int failures_left = 0;
    IDirect3DDevice9Ptr failed_on;
};

// A replacement that fails once the new device exists (its states or the
// scene's objects) drops that device: no device is kept that the presenter
// never heard of and the scene has nothing on, and since none exists the
// render thread asks again; the next replacement finishes.
TEST_F(device_test, a_replacement_that_fails_after_making_the_device_drops_it_and_the_next_one_finishes)
{
    player_harness harness(player_harness::with_window);
    tolvik& player = harness.player();
    unrestorable_scene* scene = install_recording_scene<unrestorable_scene>(player);
    player.create_direct3d();
    player.create_device();
    test_support::fake_notify notify(player.device);
    IVMRSurfaceAllocator9Ptr owner(new allocator_presenter(nullptr, player.device));
    allocator_presenter* presenter = static_cast<allocator_presenter*>(owner.GetInterfacePtr());
    ASSERT_EQ(S_OK, presenter->AdviseNotify(&notify));
    player.presenter = presenter;

    scene->failures_left = 1;
    try {
        player.reset_device();
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_OUTOFMEMORY, e.Error());
    }
    EXPECT_FALSE(player.has_device());
    EXPECT_FALSE(scene->device);
    EXPECT_TRUE(notify.changes.empty());
    // The player, the scene and its objects let the half-made device go.
    ASSERT_TRUE(scene->failed_on);
    EXPECT_EQ(1u, reference_count(scene->failed_on));
    scene->failed_on = nullptr;

    scene->notices.clear();
    player.reset_device();
    ASSERT_TRUE(player.device);
    EXPECT_EQ((journal{"invalidate", "delete", "create", "restore"}), scene->names());
    EXPECT_EQ(player.device.GetInterfacePtr(), scene->device.GetInterfacePtr());
    ASSERT_EQ(1u, notify.changes.size());
    EXPECT_EQ(player.device.GetInterfacePtr(), notify.changes[0].device);

    player.presenter = nullptr;
    presenter->on_device_lost();
    ASSERT_EQ(S_OK, presenter->AdviseNotify(nullptr));
}

// A device replaced while a clip plays or is paused: the replaced device is
// gone once the replacement returns (a renderer that kept its surfaces
// would keep it alive beside the new one on the same window, which Wine
// cannot take apart), the clip goes on from where it was in the same state,
// and its frames reach a texture of the new device.
TEST_F(device_test, a_device_replaced_during_playback_goes_and_the_clip_goes_on_where_it_was)
{
    struct replacement_case {
        const char* name;
        const wchar_t* clip;
        bool paused;
    } const cases[] = {
        {"a silent clip playing", L"track_a.avi", false},
        {"a clip with sound playing", L"long_320x240_25.avi", false},
        {"a silent clip paused", L"track_a.avi", true},
    };
    for (const replacement_case& c : cases) {
        SCOPED_TRACE(c.name);
        player_harness harness;
        tolvik& player = harness.player();
        // The message loop makes it; the presenter sets it for each frame.
        player.render_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_TRUE(harness.load(media_path(c.clip)));
        player.send_event(player_event::play);
        ASSERT_TRUE(harness.next_frame());
        harness.pump(std::chrono::milliseconds(500));
        if (c.paused) player.send_event(player_event::pause);
        const player_state state = player.state;
        LONGLONG before = 0;
        ASSERT_EQ(S_OK, player.media_seeking->GetCurrentPosition(&before));
        const ULONG direct3d_references = reference_count(player.direct3d);
        // A state the player never sets marks the old device (a new one may
        // take its address).
        const DWORD marker = 0x00123456;
        ASSERT_EQ(S_OK, player.device->SetRenderState(D3DRS_FOGCOLOR, marker));

        player.reset_device();

        ASSERT_TRUE(player.device);
        DWORD fog_colour = marker;
        ASSERT_EQ(S_OK, player.device->GetRenderState(D3DRS_FOGCOLOR, &fog_colour));
        EXPECT_NE(marker, fog_colour);
        // Every device holds its Direct3D object.
        EXPECT_EQ(direct3d_references, reference_count(player.direct3d));
        EXPECT_EQ(state, static_cast<player_state>(player.state));
        ASSERT_TRUE(player.media_control && player.media_seeking && player.presenter != nullptr);
        OAFilterState graph_state = State_Stopped;
        player.media_control->GetState(1000, &graph_state);
        EXPECT_EQ(c.paused ? State_Paused : State_Running, graph_state);
        LONGLONG after = 0;
        ASSERT_EQ(S_OK, player.media_seeking->GetCurrentPosition(&after));
        EXPECT_GE(after, before);
        EXPECT_LT(after, before + 10000000);  // not from the start, not past a second on

        if (c.paused) player.send_event(player_event::play);
        ASSERT_TRUE(harness.next_frame());
        const IDirect3DTexture9Ptr texture = player.presenter->get_presented_texture(player.allocator_id);
        ASSERT_TRUE(texture);
        IDirect3DDevice9Ptr owner;
        ASSERT_EQ(S_OK, texture->GetDevice(&owner));
        EXPECT_EQ(player.device.GetInterfacePtr(), owner.GetInterfacePtr());
    }
}

} // namespace
