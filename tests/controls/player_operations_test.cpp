// The controls over the real player: the core's volume and full-screen
// operations, the caption on the player's own device, and a drag of the
// position bar and a press in the volume area through the player window's
// own message routing, with a real medium.
#include "controls/player_controls.h"
#include "player/tolvik.h"
#include "render/frame_trace.h"
#include "render/player_scene.h"
#include "support/debug_capture.h"
#include "support/player_harness.h"
#include "support/test_media.h"
#include "utility/scoped_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using test_support::media_path;
using test_support::player_harness;

long current_volume(tolvik& p)
{
    long level = 1;
    EXPECT_EQ(S_OK, p.basic_audio->get_Volume(&level));
    return level;
}

TEST(set_volume, sets_the_graphs_volume_in_hundredths_of_a_decibel)
{
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    ASSERT_TRUE(p.basic_audio);

    const struct {
        float volume;
        long level;
    } cases[] = {
        {1.0f, 0}, {0.52f, -567}, {0.48f, -637}, {0.5f, -602}, {0.0f, -10000},
        // Out of range: clamped first.
        {1.5f, 0}, {-1.0f, -10000}, {0.00001f, -10000},
    };
    for (const auto& c : cases) {
        p.set_volume(c.volume);
        EXPECT_EQ(c.level, current_volume(p)) << c.volume;
    }
}

TEST(set_volume, does_nothing_while_nothing_is_loaded)
{
    // No audio interface at all: reaching for it would raise.
    player_harness harness(player_harness::core_only);
    ASSERT_FALSE(harness.player().basic_audio);
    harness.player().set_volume(0.5f);
    SUCCEED();
}

TEST(set_volume, does_nothing_after_a_reload_that_left_no_graph)
{
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.move_into_a_failed_reload(media_path(L"clip_640x480_25.avi")));
    EXPECT_NO_THROW(p.set_volume(0.5f));
}

TEST(toggle_full_screen, flips_the_flag_under_the_size_lock)
{
    player_harness harness(player_harness::core_only);
    tolvik& p = harness.player();
    ASSERT_FALSE(p.full_screen);

    // While another thread holds the size lock the flag does not change.
    HANDLE held = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool seen_while_held = true;
    std::thread holder([&] {
        utility::scoped_lock hold(p.size_lock);
        ::SetEvent(held);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        seen_while_held = p.full_screen;
    });
    ::WaitForSingleObject(held, INFINITE);
    p.toggle_full_screen();
    holder.join();
    ::CloseHandle(held);
    EXPECT_FALSE(seen_while_held);
    EXPECT_TRUE(p.full_screen);

    p.toggle_full_screen();
    EXPECT_FALSE(p.full_screen);
}

TEST(caption_on_the_players_device, is_built_at_the_first_frame_by_either_builder)
{
    player_harness harness;
    tolvik& p = harness.player();
    player_controls& controls = *p.scene->controls;
    test_support::debug_capture capture;
    p.render();
    ASSERT_TRUE(controls.caption_mesh);
    EXPECT_GT(controls.caption_size.cx, 60);

    // D3DX's builder makes managed-pool meshes, which a Direct3D 9Ex device
    // refuses; the extruder then builds a flat mesh.
    void* data = nullptr;
    ASSERT_EQ(S_OK, controls.caption_mesh->LockVertexBuffer(D3DLOCK_READONLY, &data));
    D3DXVECTOR3 low, high;
    EXPECT_EQ(S_OK, D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(data), controls.caption_mesh->GetNumVertices(),
                                           controls.caption_mesh->GetNumBytesPerVertex(), &low, &high));
    ASSERT_EQ(S_OK, controls.caption_mesh->UnlockVertexBuffer());
    const std::vector<std::string> lines = capture.lines();
    if (lines.empty()) {
        EXPECT_NEAR(0.01f, high.z - low.z, 1e-4f) << "D3DX's";
    } else {
        ASSERT_EQ(1u, lines.size());
        EXPECT_TRUE(render_test::is_caption_fallback(lines[0])) << lines[0];
        EXPECT_EQ(0.0f, high.z - low.z) << "the extruder's";
        EXPECT_NEAR(0.0f, low.y, 1e-5f);
    }

    // Built once.
    ID3DXMesh* built = controls.caption_mesh;
    capture.clear();
    p.render();
    EXPECT_EQ(built, controls.caption_mesh.GetInterfacePtr());
    EXPECT_TRUE(capture.lines().empty());
}

// The player's window, scene and device, a medium loaded, and mouse messages
// queued to the window with the pointer where they say (see the controls'
// own window tests).
class controls_over_the_player : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
        handle = player.main_window.get_handle();
        ASSERT_NE(nullptr, handle);
        // The pointer entering the window brings a move of the system's own.
        put_under_pointer(320, 240);
        harness.pump(std::chrono::milliseconds(100));
        size = player.window_size;
    }

    void put_under_pointer(int x, int y)
    {
        POINT cursor;
        ASSERT_TRUE(::GetCursorPos(&cursor));
        ASSERT_TRUE(::SetWindowPos(handle, nullptr, cursor.x - x, cursor.y - y, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        harness.pump(std::chrono::milliseconds(5));
    }

    void mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        put_under_pointer(x, y);
        ASSERT_TRUE(::PostMessageW(handle, message, keys, MAKELPARAM(x, y)));
        harness.pump(std::chrono::milliseconds(5));
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) player.render();
    }

    player_controls& controls() { return *player.scene->controls; }

    player_harness harness;
    tolvik& player = harness.player();
    HWND handle = nullptr;
    dimensions size{};
};

TEST_F(controls_over_the_player, a_position_drag_released_outside_the_window_seeks)
{
    const int bar_y = size.height - 20;
    const int x = 107 + 200;
    mouse(WM_MOUSEMOVE, x, bar_y);
    frames(10);
    ASSERT_EQ(1.0f, controls().opacity);

    mouse(WM_LBUTTONDOWN, x, bar_y, MK_LBUTTON);
    ASSERT_TRUE(controls().dragging_position);
    EXPECT_EQ(handle, ::GetCapture());
    frames(1);
    const float percent = 200.0f / (size.width - 145.0f) * 100.0f;
    EXPECT_FLOAT_EQ(percent, controls().drag_percent);

    // Below the window, where the capture brings it: it seeks to its x.
    mouse(WM_LBUTTONUP, x, size.height + 50);
    EXPECT_FALSE(controls().dragging_position);
    EXPECT_EQ(nullptr, ::GetCapture());
    LONGLONG stop = 0, position = 0;
    ASSERT_EQ(S_OK, player.media_seeking->GetStopPosition(&stop));
    ASSERT_EQ(S_OK, player.media_seeking->GetCurrentPosition(&position));
    EXPECT_NEAR(stop * percent / 100.0, static_cast<double>(position), 400000.0);
}

TEST_F(controls_over_the_player, a_press_in_the_volume_area_sets_the_volume)
{
    const int panel_top = size.height - 40;
    mouse(WM_MOUSEMOVE, size.width - 10, panel_top + 20);
    frames(10);
    mouse(WM_LBUTTONDOWN, size.width - 10, panel_top + 20, MK_LBUTTON);
    EXPECT_TRUE(controls().dragging_volume);
    EXPECT_EQ(-567, current_volume(player));
    mouse(WM_MOUSEMOVE, size.width - 10, panel_top + 8, MK_LBUTTON);
    EXPECT_EQ(0, current_volume(player));
    mouse(WM_LBUTTONUP, size.width - 10, panel_top + 8);
    EXPECT_FALSE(controls().dragging_volume);
    EXPECT_EQ(nullptr, ::GetCapture());
}

} // namespace
