#include "player/tolvik.h"

#include "render/allocator_presenter.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include "support/d3d_device.h"
#include "fake_allocator_notify.h"
#include "support/player_harness.h"
#include "support/reference_count.h"
#include "support/test_media.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using test_support::player_harness;
using test_support::reference_count;

// A VMR-9 in renderless mode, as the graph builder makes it.
IBaseFilterPtr make_renderer()
{
    IBaseFilterPtr renderer;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void**>(&renderer)));
    IVMRFilterConfig9Ptr config;
    EXPECT_EQ(S_OK, renderer->QueryInterface(__uuidof(IVMRFilterConfig9), reinterpret_cast<void**>(&config)));
    if (config) {
        EXPECT_EQ(S_OK, config->SetRenderingMode(VMR9Mode_Renderless));
    }
    return renderer;
}

// Drops the player's references the way unloading does.
void drop_presenter(tolvik& player)
{
    utility::scoped_lock hold(player.player_lock);
    player.surface_allocator = nullptr;
    player.presenter = nullptr;
}

TEST(create_presenter, attaches_a_new_presenter_with_the_player_device)
{
    player_harness harness;
    tolvik& player = harness.player();
    ASSERT_TRUE(player.device);
    IBaseFilterPtr renderer = make_renderer();
    ASSERT_TRUE(renderer);

    player.create_presenter(renderer, player.main_window.get_handle());
    allocator_presenter* first = player.presenter;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(static_cast<IVMRSurfaceAllocator9*>(first), player.surface_allocator.GetInterfacePtr());
    EXPECT_EQ(player.device.GetInterfacePtr(), first->device.GetInterfacePtr());
    EXPECT_TRUE(first->notify);
    EXPECT_EQ(static_cast<presenter_host*>(&player), first->player);
    // The player's one reference and the renderer's.
    EXPECT_LT(1u, reference_count(player.surface_allocator));

    // A second renderer gets a new presenter; the player lets the first go.
    IVMRSurfaceAllocator9Ptr kept(static_cast<IVMRSurfaceAllocator9*>(first));
    const ULONG before = reference_count(kept);
    IBaseFilterPtr second_renderer = make_renderer();
    player.create_presenter(second_renderer, player.main_window.get_handle());
    EXPECT_NE(first, player.presenter);
    EXPECT_EQ(before - 1, reference_count(kept));
    kept = nullptr;

    drop_presenter(player);
}

TEST(create_presenter, failures_are_raised)
{
    player_harness harness;
    tolvik& player = harness.player();
    IBaseFilterPtr reader;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void**>(&reader)));
    struct {
        const char* name;
        IBaseFilter* filter;
    } cases[] = {
        {"no renderer", nullptr},
        {"not a renderer", reader},
    };
    for (const auto& c : cases) {
        HRESULT caught = S_OK;
        try {
            player.create_presenter(c.filter, player.main_window.get_handle());
        } catch (const _com_error& error) {
            caught = error.Error();
        }
        EXPECT_TRUE(FAILED(caught)) << c.name;
        EXPECT_EQ(nullptr, player.presenter) << c.name;
        EXPECT_FALSE(player.surface_allocator) << c.name;
    }
}

D3DCOLOR centre_pixel(IDirect3DDevice9* device, IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC description = {};
    if (FAILED(texture->GetLevelDesc(0, &description))) return 0;
    IDirect3DSurface9Ptr level;
    IDirect3DSurface9Ptr copy;
    if (FAILED(texture->GetSurfaceLevel(0, &level))) return 0;
    if (FAILED(device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                                   D3DPOOL_SYSTEMMEM, &copy, nullptr)))
        return 0;
    if (FAILED(device->GetRenderTargetData(level, copy))) return 0;
    D3DLOCKED_RECT locked = {};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return 0;
    const BYTE* row = static_cast<const BYTE*>(locked.pBits) + (description.Height / 2) * locked.Pitch;
    const D3DCOLOR pixel = reinterpret_cast<const D3DCOLOR*>(row)[description.Width / 2] & 0x00FFFFFF;
    copy->UnlockRect();
    return pixel;
}

bool near_colour(D3DCOLOR a, D3DCOLOR b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(difference) > tolerance) return false;
    }
    return true;
}

// A played clip reaches the stream's texture through the platform's
// renderer: allocation on the player's device, a copy per frame.
TEST(presenter_playback, the_frames_of_a_clip_reach_the_texture)
{
    player_harness harness;
    tolvik& player = harness.player();
    // No message loop runs here, so the render event is the test's to make.
    player.render_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    utility::scope_guard close_event([&player] { player.render_event = nullptr; });
    ASSERT_TRUE(harness.load(test_support::media_path(L"clip_640x480_25.avi")));
    // Kept alive by the test's own reference, whatever the end of the clip unloads.
    IVMRSurfaceAllocator9Ptr kept;
    allocator_presenter* presenter = nullptr;
    {
        utility::scoped_lock hold(player.player_lock);
        kept = player.surface_allocator;
        presenter = player.presenter;
    }
    ASSERT_NE(nullptr, presenter);
    player.post_event(player_event::play);
    ASSERT_TRUE(harness.wait_for_state(player_state::playing));

    // The clip is a solid 0x2080ff for 2 s; MJPEG and the YUV copy shift
    // the colour a little.
    D3DCOLOR pixel = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < deadline) {
        IDirect3DTexture9Ptr texture = presenter->get_texture(player.allocator_id);
        utility::shared_section stream_lock = presenter->get_stream_lock(player.allocator_id);
        if (texture && stream_lock) {
            utility::scoped_lock hold(*stream_lock);
            pixel = centre_pixel(player.device, texture);
            if (near_colour(pixel, 0x2080ff, 24)) break;
        }
        harness.pump(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(near_colour(pixel, 0x2080ff, 24)) << std::hex << pixel;
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(player.render_event, 1000));
    // Wine gives the pixel size as the aspect ratio: the width stays.
    EXPECT_EQ(640, player.video_size.width);
    EXPECT_EQ(480, player.video_size.height);

    player.post_event(player_event::stop);
    EXPECT_TRUE(harness.wait_for_state(player_state::stopped));
}

// A wide frame on the streaming thread resizes the player's video while the
// window's thread is busy elsewhere: the refit must not wait for it, in a
// window or in full screen (where it moves the restore rectangle).
void present_a_wide_frame_while_the_window_thread_waits(bool full_screen)
{
    player_harness harness;
    tolvik& player = harness.player();
    HWND window = player.main_window.get_handle();
    if (full_screen) {
        ::SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        harness.pump(std::chrono::milliseconds(50));
        ASSERT_TRUE(player.full_screen);
    }
    {
        utility::scoped_lock hold(player.size_lock);
        player.video_size = {720, 576};
    }
    player.render_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    test_support::fake_notify notify(player.device);
    {
        IVMRSurfaceAllocator9Ptr owner(static_cast<IVMRSurfaceAllocator9*>(new allocator_presenter(&player, player.device)));
        allocator_presenter* presenter = static_cast<allocator_presenter*>(owner.GetInterfacePtr());
        ASSERT_EQ(S_OK, presenter->AdviseNotify(&notify));
        DWORD count = 1;
        VMR9AllocationInfo info = {};
        info.dwFlags = VMR9AllocFlag_OffscreenSurface;
        info.dwWidth = 720;
        info.dwHeight = 576;
        info.Format = D3DFMT_X8R8G8B8;
        ASSERT_EQ(S_OK, presenter->InitializeDevice(player.allocator_id, &info, &count));
        IDirect3DSurface9Ptr source;
        ASSERT_EQ(S_OK, presenter->GetSurface(player.allocator_id, 0, 0, &source));

        HRESULT result = E_UNEXPECTED;
        HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread streaming([&] {
            VMR9PresentationInfo frame = {};
            frame.lpSurf = source;
            frame.szAspectRatio = {16, 9};
            result = presenter->PresentImage(player.allocator_id, &frame);
            ::SetEvent(done);
        });
        // This thread owns the window and pumps nothing while it waits.
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(done, 5000));
        // A refit that did wait for this thread is answered now, so that a
        // failure ends the test instead of hanging it.
        while (::WaitForSingleObject(done, 0) != WAIT_OBJECT_0) harness.pump(std::chrono::milliseconds(10));
        streaming.join();
        ::CloseHandle(done);
        EXPECT_EQ(S_OK, result);
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(player.render_event, 0));
        {
            utility::scoped_lock hold(player.size_lock);
            EXPECT_EQ(1024, player.video_size.width);
            EXPECT_EQ(576, player.video_size.height);
        }
        harness.pump(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(0, notify.references);
    player.render_event = nullptr;  // closes it
    if (full_screen) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        ASSERT_TRUE(::GetWindowPlacement(window, &placement));
        EXPECT_EQ(1024, placement.rcNormalPosition.right - placement.rcNormalPosition.left);
        EXPECT_EQ(576, placement.rcNormalPosition.bottom - placement.rcNormalPosition.top);
        EXPECT_TRUE(::IsZoomed(window));
    }
}

TEST(presenter_with_player, a_wide_frame_sets_the_video_size_without_the_window_thread)
{
    for (const bool full_screen : {false, true}) {
        SCOPED_TRACE(full_screen ? "full screen" : "windowed");
        present_a_wide_frame_while_the_window_thread_waits(full_screen);
    }
}

} // namespace
