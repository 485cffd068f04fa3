// A player whose screen would not change presents nothing, though its
// render thread goes on ticking; a change shows at the next tick.
#include "player/tolvik.h"

#include "controls/controls_layout.h"
#include "render/redraw_rule.h"
#include "support/player_harness.h"
#include "utility/thread_start.h"

#include "support/message_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using test_support::player_harness;

namespace {


// The opacity the panel has after `steps` frames of fading towards `wanted` from `from`.
float faded(float from, bool wanted, int steps)
{
    for (int i = 0; i < steps; ++i) from = controls::fade(from, wanted);
    return from;
}

TEST(frame_would_differ, draws_only_what_would_change_the_screen)
{
    const struct {
        const char* name;
        redraw_inputs in;
        bool differs;
    } cases[] = {
        {"nothing changed, panel hidden", {}, false},
        {"nothing changed, panel shown", {false, false, false, false, 1.0f, true}, false},
        {"faded in to its end", {false, false, false, false, faded(0.0f, true, 20), true}, false},
        {"faded out to its end", {false, false, false, false, faded(1.0f, false, 20), false}, false},
        {"fading in", {false, false, false, false, faded(0.0f, true, 3), true}, true},
        {"fading out", {false, false, false, false, faded(1.0f, false, 3), false}, true},
        {"hidden, the pointer comes", {false, false, false, false, 0.0f, true}, true},
        {"shown, the pointer leaves", {false, false, false, false, 1.0f, false}, true},
        {"turning back mid-fade", {false, false, false, false, 0.5f, false}, true},
        {"playing", {true, false, false, false, 0.0f, false}, true},
        {"a video frame came", {false, true, false, false, 0.0f, false}, true},
        {"painted over, moved or resized", {false, false, true, false, 0.0f, false}, true},
        {"what the controls show changed", {false, false, false, true, 0.0f, false}, true},
        {"a notice shows or fades, or the read-out's text moves", {false, false, false, false, 1.0f, true, true},
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.differs, frame_would_differ(c.in)) << c.name;
}

TEST(frame_look, each_thing_a_frame_shows_tells_two_looks_apart)
{
    const struct {
        const char* name;
        std::function<void(frame_look&)> change;
    } cases[] = {
        {"window", [](frame_look& l) { l.window.height += 1; }},
        {"picture", [](frame_look& l) { l.picture.width += 2; }},
        {"video", [](frame_look& l) { l.video = true; }},
        {"volume", [](frame_look& l) { l.volume_level = 0.5f; }},
        {"position", [](frame_look& l) { l.position_percent = 12.5f; }},
        {"pointer x", [](frame_look& l) { l.pointer_x = 30; }},
        {"pointer y", [](frame_look& l) { l.pointer_y = 40; }},
        {"position drag", [](frame_look& l) { l.dragging_position = true; }},
        {"drag offset", [](frame_look& l) { l.drag_offset = 7; }},
        {"caption", [](frame_look& l) { l.caption = L"clip.avi"; }},
        {"caption to build", [](frame_look& l) { l.caption_built = false; }},
    };
    frame_look base;
    base.window = {640, 480};
    base.picture = {640, 480};
    base.caption_built = true;
    for (const auto& c : cases) {
        frame_look changed = base;
        c.change(changed);
        EXPECT_TRUE(changed != base) << c.name;
        EXPECT_TRUE(frame_look(base) == base) << c.name;
    }
}

// Counts what asks the window to be drawn again: painting over it (another
// window on the shared display may), moving or resizing it.
struct repaint_count : message_handler {
    int count = 0;
    bool wants_message(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_PAINT || message == WM_WINDOWPOSCHANGED || message == WM_DISPLAYCHANGE) ++count;
        return false;
    }
    LRESULT message_proc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

class still_player : public ::testing::Test {
protected:
    still_player() : harness(player_harness::with_window), player(harness.player())
    {
        player.main_window.attach(&repaints);
        // The render thread as the message loop starts it; it makes the device.
        player.render_timer = ::CreateWaitableTimerW(nullptr, TRUE, nullptr);
        player.render_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        player.render_stop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        player.render_thread = utility::start_thread(&player, &tolvik::render_thread_proc, nullptr, "Render Thread");
        LARGE_INTEGER due;
        due.QuadPart = -400000;
        ::SetWaitableTimer(player.render_timer, &due, 0, nullptr, nullptr, FALSE);
    }
    ~still_player() override
    {
        if (player.render_thread != nullptr) player.stop_render_thread();
        player.main_window.handlers.erase(&repaints);
    }

    // How many frames were presented while this thread pumped for the time,
    // and how many repaints were asked for meanwhile.
    struct run {
        std::uint32_t presents;
        int repaints;
    };
    run during(std::chrono::milliseconds duration)
    {
        const std::uint32_t before = player.presents;
        const int asked = repaints.count;
        test_support::pump_for(duration);
        return run{player.presents - before, repaints.count - asked};
    }

    repaint_count repaints;
    player_harness harness;
    tolvik& player;
};

TEST_F(still_player, presents_nothing_while_idle_and_at_once_when_the_pointer_comes)
{
    ASSERT_LT(test_support::time_until([&] { return player.presents > 0; }, std::chrono::seconds(10)).count(), 10000)
        << "the first frame";
    // Whatever start-up still asks for (its paints and moves) is drawn first.
    test_support::pump_for(std::chrono::milliseconds(500));
    // Nothing presented but what a repaint asked for.
    const run idle = during(std::chrono::seconds(1));
    EXPECT_LE(idle.presents, static_cast<std::uint32_t>(idle.repaints)) << "idle";

    // The pointer comes over the panel (and stays: no leave is tracked).
    const HWND window = player.main_window.get_handle();
    RECT client = {};
    ::GetClientRect(window, &client);
    player.main_window.tracking_mouse_leave = true;
    const std::uint32_t before = player.presents;
    ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.right / 2, client.bottom - 5));
    EXPECT_LE(test_support::time_until([&] { return player.presents != before; }, std::chrono::seconds(2)).count(), 250);
    // The panel fades in a step a frame, each presented; then all is still again.
    test_support::pump_for(std::chrono::seconds(1));
    EXPECT_GE(player.presents - before, 10u) << "the fade";
    const run shown = during(std::chrono::seconds(1));
    EXPECT_LE(shown.presents, static_cast<std::uint32_t>(shown.repaints)) << "the panel shown";

    // Painted over, it draws again, once for each repaint.
    ::InvalidateRect(window, nullptr, FALSE);
    const run uncovered = during(std::chrono::milliseconds(500));
    EXPECT_GE(uncovered.presents, 1u) << "uncovered";
    EXPECT_LE(uncovered.presents, static_cast<std::uint32_t>(uncovered.repaints)) << "uncovered";
}

} // namespace
