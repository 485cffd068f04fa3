#include "player/tolvik.h"

#include "caps_override.h"
#include "frame_trace.h"
#include "monitor_override.h"
#include "recording_scene.h"
#include "render/private_messages.h"
#include "support/debug_capture.h"
#include "support/message_pump.h"
#include "support/player_harness.h"
#include "utility/scoped_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using render_test::install_recording_scene;
using render_test::movable_monitor;
using render_test::recording_scene;
using test_support::debug_capture;
using test_support::player_harness;
using test_support::pump_for;
using test_support::pump_until;

namespace {

struct arrival {
    UINT message;
    DWORD thread;
};

// Watches the private messages on their way into the player window.
struct message_watch {
    WNDPROC original = nullptr;
    std::vector<arrival> arrivals;
    bool swallow_create_device = false;
    // Pacing is measured without drawing, so that a machine busy with other
    // work (drawing is slow here, in software) does not hold the thread up.
    bool swallow_renders = false;
    tolvik* player = nullptr;
};

message_watch* watch = nullptr;

LRESULT CALLBACK watching_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message >= msg_create_direct3d && message <= msg_release_direct3d) {
        watch->arrivals.push_back(arrival{message, ::GetCurrentThreadId()});
        if (message == msg_create_device && watch->swallow_create_device) return 0;
        if (message == msg_render && watch->swallow_renders) {
            // Taken as a drawn frame would be, without the drawing.
            watch->player->render_waiting = false;
            return 0;
        }
    }
    return ::CallWindowProcW(watch->original, window, message, wparam, lparam);
}

// Removes the private messages waiting in this thread's queue, without
// handling them.
std::vector<UINT> take_waiting_messages()
{
    std::vector<UINT> taken;
    MSG message;
    while (::PeekMessageW(&message, nullptr, msg_create_direct3d, msg_release_direct3d, PM_REMOVE))
        taken.push_back(message.message);
    return taken;
}

class render_thread_test : public ::testing::Test {
protected:
    render_thread_test() : harness(player_harness::with_window), player(harness.player())
    {
        watch = &observed;
        observed.player = &player;
        HWND window = player.main_window.get_handle();
        observed.original = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watching_procedure)));
        scene = install_recording_scene(player);
    }
    ~render_thread_test() override
    {
        if (player.render_thread != nullptr) player.stop_render_thread();
        ::SetWindowLongPtrW(player.main_window.get_handle(), GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(observed.original));
        watch = nullptr;
    }

    // As the message loop starts it, before it pumps.
    void start_render_thread(std::int32_t rate)
    {
        player.start_render_thread(rate);
        ASSERT_NE(nullptr, player.render_thread);
    }

    // Pumps until the device exists, as the render thread's start-up asks.
    bool wait_for_device()
    {
        return pump_until([this] { return static_cast<bool>(player.device); }, std::chrono::seconds(10));
    }

    int count(UINT message, size_t from = 0) const
    {
        return static_cast<int>(std::count_if(observed.arrivals.begin() + from, observed.arrivals.end(),
                                              [message](const arrival& a) { return a.message == message; }));
    }

    // Stops the render thread, then lists what it asked for since `from`:
    // the requests handled and those still waiting in the queue.
    std::vector<UINT> stop_and_list_requests(size_t from)
    {
        player.stop_render_thread();
        std::vector<UINT> requests;
        for (size_t i = from; i < observed.arrivals.size(); ++i) requests.push_back(observed.arrivals[i].message);
        for (UINT m : take_waiting_messages()) requests.push_back(m);
        return requests;
    }

    // Sets a video frame every `interval` while this thread pumps for
    // `duration`, then stops the render thread: how many frames were set and
    // how many renders the thread asked for meanwhile.
    struct frame_run {
        int frames;
        int renders;
    };
    frame_run deliver_frames(std::chrono::milliseconds interval, std::chrono::milliseconds duration)
    {
        const size_t from = observed.arrivals.size();
        std::atomic<bool> running(true);
        std::atomic<int> frames_set(0);
        std::thread frames([&] {
            while (running) {
                ::SetEvent(player.render_event);
                ++frames_set;
                std::this_thread::sleep_for(interval);
            }
        });
        pump_for(duration);
        running = false;
        frames.join();
        const std::vector<UINT> requests = stop_and_list_requests(from);
        return {frames_set.load(), static_cast<int>(std::count(requests.begin(), requests.end(), msg_render))};
    }

    void close_handles_left()
    {
        player.render_event = nullptr;  // closes it
    }

    player_harness harness;
    tolvik& player;
    message_watch observed;
    recording_scene* scene = nullptr;
};

struct pace_case {
    std::int32_t rate;
    int low;
    int high;
};

class render_pace_test : public render_thread_test, public ::testing::WithParamInterface<pace_case> {};

TEST_P(render_pace_test, with_nothing_loaded_frames_follow_the_render_rate)
{
    const pace_case c = GetParam();
    start_render_thread(c.rate);
    ASSERT_TRUE(wait_for_device());
    // The device came from the two sent messages, in order, first of all.
    ASSERT_GE(observed.arrivals.size(), 2u);
    EXPECT_EQ(msg_create_direct3d, observed.arrivals[0].message);
    EXPECT_EQ(msg_create_device, observed.arrivals[1].message);

    const size_t from = observed.arrivals.size();
    observed.swallow_renders = true;
    pump_for(std::chrono::milliseconds(1000));

    // Counted as asked for, handled or still waiting.
    std::vector<UINT> requests = stop_and_list_requests(from);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(msg_release_direct3d, requests.back());
    requests.pop_back();
    EXPECT_EQ(msg_destroy_device, requests.back());
    requests.pop_back();
    const int renders = static_cast<int>(std::count(requests.begin(), requests.end(), msg_render));
    EXPECT_GE(renders, c.low);
    EXPECT_LE(renders, c.high);
    // Each wake asks for a check, then a frame (the first may fall before
    // the count began); the monitor never changes here.
    const int checks = static_cast<int>(std::count(requests.begin(), requests.end(), msg_check_device));
    EXPECT_LE(std::abs(checks - renders), 1);
    EXPECT_EQ(requests.size(), static_cast<size_t>(checks + renders));
    for (size_t i = 1; i < requests.size(); ++i) {
        if (requests[i] == msg_render) {
            EXPECT_EQ(msg_check_device, requests[i - 1]);
        }
    }
    close_handles_left();
}

// Never faster than the rate (with a timer's slack); on a loaded machine
// wakes come late, so the floor only has to tell the two rates apart: at 50,
// more frames than 25 a second could give.
INSTANTIATE_TEST_SUITE_P(render_thread, render_pace_test,
                         ::testing::Values(pace_case{25, 15, 30}, pace_case{50, 31, 60}),
                         [](const ::testing::TestParamInfo<pace_case>& info) {
                             return "rate_" + std::to_string(info.param.rate);
                         });

TEST_F(render_thread_test, each_new_video_frame_wakes_the_thread_at_once)
{
    start_render_thread(25);
    ASSERT_TRUE(wait_for_device());
    observed.swallow_renders = true;
    // A presenter delivering video frames faster than the timer's 25 a second.
    const frame_run run = deliver_frames(std::chrono::milliseconds(15), std::chrono::milliseconds(1000));
    // The timer alone would give 25 a second, and never fires while frames
    // come; a loaded machine may merge a few frames into one wake.
    ASSERT_GE(run.frames, 40);
    EXPECT_GE(run.renders, std::max(32, run.frames / 2));
    EXPECT_LE(run.renders, run.frames + 2);
    close_handles_left();
}

// Frames about the timer's own rate, each a little late (as video frames
// often are): the timer must not draw each one a second time just before the
// next comes.
TEST_F(render_thread_test, frames_a_little_late_are_drawn_once_each)
{
    start_render_thread(25);
    ASSERT_TRUE(wait_for_device());
    observed.swallow_renders = true;
    pump_for(std::chrono::milliseconds(100));
    const frame_run run = deliver_frames(std::chrono::milliseconds(44), std::chrono::milliseconds(2000));
    // A period's timer gave close to two renders a frame here.
    ASSERT_GE(run.frames, 25);
    EXPECT_LE(run.renders, run.frames * 13 / 10) << run.frames << " frames";
    close_handles_left();
}

TEST_F(render_thread_test, frames_that_come_while_the_main_thread_is_busy_ask_for_one_render)
{
    start_render_thread(25);
    ASSERT_TRUE(wait_for_device());
    pump_for(std::chrono::milliseconds(100));
    // The main thread takes no messages for a while (as when it waits for
    // the player's lock during a load): frames and timer ticks keep coming.
    for (int i = 0; i < 20; ++i) {
        ::SetEvent(player.render_event);
        ::Sleep(15);
    }
    ::Sleep(100);
    std::vector<UINT> waiting = take_waiting_messages();
    const std::vector<UINT> one_pair = {msg_check_device, msg_render};
    EXPECT_EQ(one_pair, waiting);

    // Once that frame is drawn, the next one asks again.
    player.render();
    ::SetEvent(player.render_event);
    ::Sleep(50);
    waiting = take_waiting_messages();
    EXPECT_EQ(one_pair, waiting);
    player.stop_render_thread();
    close_handles_left();
}

// The window moves to another adapter's monitor while the main thread takes
// no messages (as when it waits for the player's lock during a load): one
// replacement is asked for, not one a tick, and once it has run nothing
// more is asked for until the next change.
TEST_F(render_thread_test, a_monitor_change_asks_for_one_replacement_however_long_it_waits)
{
    start_render_thread(25);
    ASSERT_TRUE(wait_for_device());
    movable_monitor* monitors = new movable_monitor(player.direct3d);
    {
        utility::scoped_lock hold(player.device_lock);
        player.direct3d.Attach(monitors);
    }
    pump_for(std::chrono::milliseconds(100));
    monitors->where = movable_monitor::on_another_adapter;
    player.monitor_may_have_changed();
    ::Sleep(500);
    const std::vector<UINT> waiting = take_waiting_messages();
    EXPECT_EQ(1, std::count(waiting.begin(), waiting.end(), msg_reset_device));
    ASSERT_GT(monitors->lookups.load(), 0);

    // The one taken is handled: the new device is on the window's adapter.
    monitors->where = movable_monitor::as_it_is;
    player.reset_device();
    player.render();
    const size_t from = observed.arrivals.size();
    pump_for(std::chrono::milliseconds(500));
    EXPECT_GT(count(msg_render, from), 3);
    EXPECT_EQ(0, count(msg_reset_device, from));
    player.stop_render_thread();
    close_handles_left();
}

TEST_F(render_thread_test, the_frames_asked_for_are_drawn_on_the_main_thread)
{
    debug_capture capture;
    start_render_thread(25);
    ASSERT_TRUE(wait_for_device());
    pump_for(std::chrono::milliseconds(300));
    player.stop_render_thread();
    pump_for(std::chrono::milliseconds(50));
    // No frame failed.
    const std::vector<std::string> failures = render_test::frame_failures(capture.lines());
    EXPECT_TRUE(failures.empty()) << failures[0];

    const DWORD main_thread = ::GetCurrentThreadId();
    ASSERT_GT(count(msg_render), 0);
    for (const arrival& a : observed.arrivals) EXPECT_EQ(main_thread, a.thread) << a.message;
    ASSERT_FALSE(scene->notices.empty());
    for (const auto& n : scene->notices) EXPECT_EQ(main_thread, n.thread) << n.what;
    close_handles_left();
}

TEST_F(render_thread_test, without_a_device_each_wake_is_traced_and_asks_for_nothing)
{
    observed.swallow_create_device = true;
    start_render_thread(25);
    pump_until([this] { return count(msg_create_device) != 0; }, std::chrono::seconds(10));
    ASSERT_EQ(1, count(msg_create_device));
    debug_capture capture;
    pump_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(player.device);
    EXPECT_EQ(0, count(msg_check_device));
    EXPECT_EQ(0, count(msg_render));
    const std::vector<std::string> lines = capture.lines();
    const long traced = std::count(lines.begin(), lines.end(),
                                   std::string("unsigned long __cdecl tolvik::render_thread_proc(void *) 80004003"));
    EXPECT_GE(traced, 4);
    EXPECT_EQ(lines.size(), static_cast<size_t>(traced));
    player.stop_render_thread();
    close_handles_left();
}

// A Direct3D object that refuses the next devices asked of it.
class refusing_direct3d : public render_test::caps_override {
public:
    refusing_direct3d(IDirect3D9* real, int refusals) : caps_override(real, 0, 0), refusals_left(refusals) {}
    STDMETHODIMP CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        ++attempts;
        attempt_times.push_back(::GetTickCount64());
        if (refusals_left > 0) {
            --refusals_left;
            *device = nullptr;
            return D3DERR_NOTAVAILABLE;
        }
        return caps_override::CreateDevice(adapter, type, focus, flags, parameters, device);
    }
    int refusals_left;
    int attempts = 0;
    std::vector<ULONGLONG> attempt_times;
};

// A replacement whose new device cannot be made leaves none; later wakes
// ask again, once a second rather than on every wake, until one is made,
// and then frames are drawn again.
TEST_F(render_thread_test, a_device_that_could_not_be_replaced_is_made_again_later)
{
    start_render_thread(25);
    ASSERT_TRUE(wait_for_device());
    refusing_direct3d* refusing = new refusing_direct3d(player.direct3d, 2);
    {
        utility::scoped_lock hold(player.device_lock);
        player.direct3d.Attach(refusing);
    }
    // A monitor change's replacement, through the window as the thread asks for it.
    const size_t from = observed.arrivals.size();
    debug_capture capture;
    ::PostMessageW(player.main_window.get_handle(), msg_reset_device, 0, 0);
    pump_until([&] { return refusing->attempts >= 3 && player.device; }, std::chrono::seconds(15));
    ASSERT_TRUE(player.device) << refusing->attempts << " attempts";
    EXPECT_EQ(3, refusing->attempts);
    ASSERT_EQ(3u, refusing->attempt_times.size());
    // Not on every wake: a second or more apart (the timer wakes 25 times a second).
    EXPECT_GE(refusing->attempt_times[1] - refusing->attempt_times[0], 900u);
    EXPECT_GE(refusing->attempt_times[2] - refusing->attempt_times[1], 900u);
    EXPECT_EQ(3, count(msg_reset_device, from));
    // The two refusals were traced by the window procedure.
    const std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(2, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find(" 8876086a") != std::string::npos && line.find("render_thread_proc") == std::string::npos;
              }));

    // Frames again, on the new device, and no further replacement.
    const size_t recovered = observed.arrivals.size();
    scene->notices.clear();
    pump_for(std::chrono::milliseconds(1500));
    EXPECT_GT(count(msg_render, recovered), 5);
    EXPECT_EQ(0, count(msg_reset_device, recovered));
    EXPECT_EQ(3, refusing->attempts);
    EXPECT_EQ(player.device.GetInterfacePtr(), player.scene->device.GetInterfacePtr());
    player.stop_render_thread();
    close_handles_left();
}

TEST_F(render_thread_test, stopping_ends_the_thread_after_its_two_last_posts)
{
    start_render_thread(25);
    ASSERT_TRUE(wait_for_device());
    pump_for(std::chrono::milliseconds(100));
    HANDLE thread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), player.render_thread, ::GetCurrentProcess(), &thread, 0, FALSE,
                                  DUPLICATE_SAME_ACCESS));

    player.stop_render_thread();

    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 0));
    DWORD code = 1;
    EXPECT_TRUE(::GetExitCodeThread(thread, &code));
    EXPECT_EQ(0u, code);
    ::CloseHandle(thread);
    EXPECT_EQ(nullptr, player.render_thread);
    EXPECT_EQ(nullptr, player.render_stop);
    EXPECT_EQ(nullptr, player.render_timer);
    EXPECT_NE(nullptr, player.render_event);  // stays open

    const std::vector<UINT> waiting = take_waiting_messages();
    ASSERT_GE(waiting.size(), 2u);
    EXPECT_EQ(msg_destroy_device, waiting[waiting.size() - 2]);
    EXPECT_EQ(msg_release_direct3d, waiting.back());
    EXPECT_EQ(1, std::count(waiting.begin(), waiting.end(), msg_destroy_device));
    close_handles_left();
}

TEST_F(render_thread_test, stopping_while_the_thread_still_asks_for_its_device_does_not_hang)
{
    start_render_thread(25);
    // No pumping: the thread is waiting for the main thread to take its first message.
    player.stop_render_thread();
    EXPECT_EQ(nullptr, player.render_thread);
    // Its two sent requests were served while the main thread waited.
    EXPECT_TRUE(player.direct3d);
    EXPECT_TRUE(player.device);
    // A timer tick that came while the device was made may be served first.
    std::vector<UINT> waiting = take_waiting_messages();
    ASSERT_GE(waiting.size(), 2u);
    EXPECT_EQ(msg_release_direct3d, waiting.back());
    waiting.pop_back();
    EXPECT_EQ(msg_destroy_device, waiting.back());
    waiting.pop_back();
    for (size_t i = 0; i < waiting.size(); ++i) EXPECT_EQ(i % 2 == 0 ? msg_check_device : msg_render, waiting[i]);
    close_handles_left();
}

} // namespace
