#include "player/tolvik.h"
#include "render/allocator_presenter.h"

#include "device_fixture.h"
#include "support/player_harness.h"
#include "support/test_media.h"

#include "resource.h"

#include <gtest/gtest.h>

namespace {

bool is_black(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 40 && ((rgb >> 8) & 0xFF) < 40 && (rgb & 0xFF) < 40; }
bool is_green(std::uint32_t rgb) { return ((rgb >> 8) & 0xFF) > 150 && ((rgb >> 16) & 0xFF) < 90; }

// A 16:9 picture letterboxed into a 640 x 480 clip: "16:9 Original" fits the
// window to the picture and draws the frame larger than the window, so the
// bars fall outside it; without letterboxing they show.
TEST(letterbox_picture, the_preset_crops_the_bars_recorded_in_the_clip)
{
    test_support::player_harness harness;
    tolvik& p = harness.player();
    p.render_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(harness.load(test_support::media_path(L"letterboxed_640x480.avi")));
    p.send_event(player_event::play);
    ASSERT_TRUE(harness.next_frame());

    struct {
        int mode;
        dimensions window;
        dimensions picture;
        bool bars_visible;
    } cases[] = {
        {ID_LETTERBOX_NONE, {640, 480}, {640, 480}, true},
        {ID_LETTERBOX_16_9, {640, 360}, {640, 480}, false},
        {ID_LETTERBOX_NONE, {640, 480}, {640, 480}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        p.set_letterbox_mode(c.mode);
        EXPECT_EQ(c.window, p.window_size);
        EXPECT_EQ(c.picture, p.picture_size);
        ASSERT_TRUE(harness.next_frame());
        p.render();
        // What was presented: the client-sized top-left region of the back buffer.
        const render_test::picture shot = render_test::read_back_buffer(p.device);
        auto at = [&](double x, double y) { return shot.rgb(static_cast<UINT>(x), static_cast<UINT>(y)); };
        EXPECT_TRUE(is_green(at(c.window.width / 2.0, c.window.height / 2.0))) << std::hex << at(320, c.window.height / 2.0);
        for (double y : {8.0, c.window.height - 8.0}) {
            const std::uint32_t edge = at(c.window.width / 2.0, y);
            EXPECT_EQ(c.bars_visible, is_black(edge)) << "row " << y << " " << std::hex << edge;
            EXPECT_EQ(!c.bars_visible, is_green(edge)) << "row " << y << " " << std::hex << edge;
        }
    }
    p.send_event(player_event::stop);
    p.send_event(player_event::unload);
    p.render_event = nullptr;  // closes it
}

} // namespace
