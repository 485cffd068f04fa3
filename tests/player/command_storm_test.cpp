#include "player/tolvik.h"

#include "support/debug_capture.h"
#include "support/player_harness.h"
#include "support/test_media.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

// While a clip plays, another thread fires commands as fast as it can. The
// queue must drain, the player end in a state the table allows, and the next
// frame must draw without a failure.
TEST(command_storm, ten_thousand_commands_from_another_thread_drain_without_deadlock)
{
    test_support::player_harness harness;
    tolvik& p = harness.player();
    p.add_file(test_support::media_path(L"track_a.avi"));
    p.add_file(test_support::media_path(L"track_b.avi"));
    p.send_event(player_event::load);
    p.send_event(player_event::play);
    ASSERT_EQ(player_state::playing, static_cast<player_state>(p.state));

    const int zooms[] = {ID_ZOOM_50, ID_ZOOM_100, ID_ZOOM_200, ID_ZOOM_FREE};
    const int aspects[] = {ID_ASPECT_ORIGINAL, ID_ASPECT_4_3, ID_ASPECT_16_9, ID_ASPECT_2_40};
    std::atomic<bool> done(false);
    std::thread storm([&] {
        std::mt19937 random(20261221);
        for (int i = 0; i < 10000; ++i) {
            // Playlist moves reload a medium each, so they are the rare ones.
            const unsigned pick = random() % 1000;
            if (pick < 300) p.post_event(player_event::pause);
            else if (pick < 550) p.post_event(player_event::play);
            else if (pick < 650) p.post_event(player_event::stop);
            else if (pick < 653) p.post_event(player_event::next);
            else if (pick < 656) p.post_event(player_event::previous);
            else if (pick < 760) p.set_zoom_mode(zooms[random() % 4]);
            else if (pick < 870) p.set_aspect_mode(aspects[random() % 4]);
            else p.seek_percent(static_cast<float>(random() % 101));
        }
        done = true;
    });
    // The window's thread keeps serving its queue meanwhile, as it would.
    while (!done)
        harness.pump(std::chrono::milliseconds(20));
    storm.join();

    // A send queued behind the storm returns once everything before it ran.
    // It is made from another thread, so that this one goes on serving the
    // window while the queue drains (a reload may wait for the window).
    std::atomic<bool> drained(false);
    std::thread sender([&] {
        p.send_event(player_event::rwnd);
        drained = true;
    });
    while (!drained)
        harness.pump(std::chrono::milliseconds(20));
    sender.join();
    const player_state end = p.state;
    EXPECT_TRUE(end == player_state::stopped || end == player_state::paused || end == player_state::playing)
        << state_name(end);
    EXPECT_TRUE(p.media_control != nullptr);

    test_support::debug_capture capture;
    harness.pump(std::chrono::milliseconds(200));
    p.render();
    for (const std::string& line : capture.lines())
        EXPECT_EQ(std::string::npos, line.find("tolvik::render")) << line;

    if (p.state != player_state::stopped) p.send_event(player_event::stop);
    p.send_event(player_event::unload);
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(p.state));
}

} // namespace
