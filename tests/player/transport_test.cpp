/*
 * Drives a whole player through a test harness: loads a clip, sends events or calls the player
 * directly, and compares its state with the DirectShow graph's, the window's topmost style and the
 * captured debug lines. Tests that need a player build their own harness, so no player state
 * passes between them. Loading comes first wherever a graph is needed, since it provides the
 * interfaces that the checks use. The later tests empty a graph holding a filter that refuses to
 * leave, and seek by percentage.
 */
#include "player/seek_position.h"
#include "player/tolvik.h"

#include "shell/fake_filter.h"
#include "support/debug_capture.h"
#include "support/player_harness.h"
#include "support/test_media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using test_support::media_path;
using test_support::player_harness;

namespace {

OAFilterState graph_state(tolvik& p)
{
    // -1 is no graph state, so a failing GetState matches nothing a test expects. The call waits
    // up to 1000 ms for a transition under way.
    OAFilterState s = -1;
    EXPECT_TRUE(SUCCEEDED(p.media_control->GetState(1000, &s)));
    return s;
}

bool topmost(player_harness& harness)
{
    // The switch is asynchronous: let the window's thread apply it.
    harness.pump(std::chrono::milliseconds(100));
    return (::GetWindowLongW(harness.player().main_window.get_handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Pause starts a stopped player and play pauses a playing one: both events toggle. The window
// stays topmost through the pause.
TEST(transport, play_pause_and_resume_toggle_with_the_graph)
{
    test_support::debug_capture capture;
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    EXPECT_FALSE(topmost(harness));

    p.send_event(player_event::pause);  // from stopped: starts playing
    EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
    EXPECT_EQ(State_Running, graph_state(p));
    EXPECT_TRUE(topmost(harness));

    p.send_event(player_event::play);  // from playing: pauses
    EXPECT_EQ(player_state::paused, static_cast<player_state>(p.state));
    EXPECT_EQ(State_Paused, graph_state(p));
    EXPECT_TRUE(topmost(harness));
    EXPECT_TRUE(capture.contains_line("unsigned __int64 __cdecl tolvik::do_pause(void)"));

    p.send_event(player_event::pause);  // from paused: resumes
    EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
    EXPECT_EQ(State_Running, graph_state(p));
}

TEST(transport, stop_while_paused_stops_the_graph_and_drops_topmost)
{
    test_support::debug_capture capture;
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    p.send_event(player_event::play);
    p.send_event(player_event::pause);
    ASSERT_EQ(player_state::paused, static_cast<player_state>(p.state));
    p.send_event(player_event::stop);
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state));
    EXPECT_EQ(State_Stopped, graph_state(p));
    EXPECT_FALSE(topmost(harness));
    EXPECT_TRUE(capture.contains_line("unsigned __int64 __cdecl tolvik::do_stop(void)"));
}

TEST(transport, a_play_that_fails_leaves_the_window_where_it_was)
{
    // Without a device the renderer gets no presenter: the load raises before
    // the graph's interfaces are taken, and play then fails on the empty one.
    player_harness harness(player_harness::with_window);
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    // The load answers true even here, so the empty interface has to be checked by itself.
    ASSERT_TRUE(p.media_control == nullptr);
    p.send_event(player_event::play);
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state));
    EXPECT_FALSE(topmost(harness));
}

TEST(transport, rwnd_and_ffwd_leave_playing_and_are_refused_elsewhere)
{
    test_support::debug_capture capture;
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    p.send_event(player_event::rwnd);
    EXPECT_TRUE(capture.contains_line("the event rwnd is not permitted in state stopped"));
    p.send_event(player_event::play);
    // Drops the lines of the play before, which could otherwise satisfy the searches below.
    capture.clear();
    p.send_event(player_event::ffwd);
    EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
    std::vector<std::string> lines = capture.lines();
    int current = test_support::find_line(lines, "current state: playing");
    // The state alone cannot tell a refused ffwd from one that ran, as both leave the player
    // playing. The trace must show the transition, so this search starts where the first one
    // matched.
    EXPECT_GE(test_support::find_line(lines, "new state: playing", current), 0);
}

TEST(transport, a_move_into_a_reload_that_fails_leaves_a_stopped_player_that_goes_on)
{
    player_harness harness;
    tolvik& p = harness.player();
    test_support::debug_capture capture;
    ASSERT_TRUE(harness.move_into_a_failed_reload(media_path(L"clip_640x480_25.avi")));
    EXPECT_TRUE(capture.contains_line("Warning: nothing to play: the medium was not loaded"));
    EXPECT_FALSE(topmost(harness));
    // Play and pause have no graph to run: refused, the player stays stopped.
    for (player_event e : {player_event::play, player_event::pause}) {
        p.send_event(e);
        EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state)) << event_name(e);
    }
    // With a device again the next move loads, and the entry plays.
    p.create_device();
    p.send_event(player_event::next);
    ASSERT_TRUE(p.media_control != nullptr);
    p.send_event(player_event::play);
    EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
    EXPECT_EQ(State_Running, graph_state(p));
}

// A filter that will not leave its graph while `refuse` is set.
class clinging_filter : public shell_test::fake_filter {
public:
    clinging_filter() : fake_filter(L"clinging", false) {}
    // The graph passes null when the filter is to leave. Refusing gives E_FAIL, 0x80004005, the
    // code looked for in the trace below; joining is passed on.
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* joined, LPCWSTR name) override
    {
        if (joined == nullptr && refuse) return E_FAIL;
        return fake_filter::JoinFilterGraph(joined, name);
    }
    // Atomic, since the test clears it while the emptying thread may be reading it.
    std::atomic<bool> refuse{true};
};

// The pointers are borrowed: the smart pointer releases each filter before taking the next. They
// serve for counting and comparing, not for keeping a filter alive.
std::vector<IBaseFilter*> filters_of(IFilterGraph2* graph)
{
    std::vector<IBaseFilter*> found;
    IEnumFiltersPtr filters;
    EXPECT_EQ(S_OK, graph->EnumFilters(&filters));
    IBaseFilterPtr filter;
    while (filters && filters->Next(1, &filter, nullptr) == S_OK) found.push_back(filter);
    return found;
}

// The emptying holds the player lock: a filter that stays in the graph must
// not keep it there for ever. The others still go.
TEST(destroy_graph, a_filter_that_will_not_leave_ends_the_emptying)
{
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    clinging_filter* clinging = new clinging_filter;
    IBaseFilterPtr held(static_cast<IBaseFilter*>(clinging));
    ASSERT_EQ(S_OK, p.graph->AddFilter(held, L"clinging"));
    // More than the clinging filter must be there, or the check that the others went would prove
    // nothing.
    ASSERT_LT(1u, filters_of(p.graph).size());

    test_support::debug_capture capture;
    std::atomic<bool> done{false};
    // On a thread of its own, a call that does not return fails the test at the deadline instead
    // of hanging it.
    std::thread emptying([&] {
        p.destroy_graph();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before the refusal is lifted: after that a looping call ends too and sets done, and
    // the failure would be missed.
    const bool returned = done;
    clinging->refuse = false;  // lets a looping emptying end
    // Joined before the assertion, since leaving the test with a joinable thread would end the
    // process.
    emptying.join();
    ASSERT_TRUE(returned) << "destroy_graph did not return while the filter stayed";

    EXPECT_EQ(std::vector<IBaseFilter*>{held.GetInterfacePtr()}, filters_of(p.graph));
    EXPECT_TRUE(capture.contains_line("void __cdecl tolvik::destroy_graph(void) 80004005"));
    EXPECT_EQ(S_OK, p.graph->RemoveFilter(held));
}

TEST(seek_percent, moves_to_the_fraction_of_the_stop_position)
{
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    LONGLONG stop_position = 0;
    ASSERT_EQ(S_OK, p.media_seeking->GetStopPosition(&stop_position));
    // With a stop position of 0, half of it is 0 too, and a seek that did nothing would pass.
    ASSERT_GT(stop_position, 0);
    p.seek_percent(50.0f);
    LONGLONG position = 0;
    ASSERT_EQ(S_OK, p.media_seeking->GetCurrentPosition(&position));
    // The tolerance is 40 ms in units of 100 ns, one frame at 25 a second.
    EXPECT_NEAR(static_cast<double>(stop_position) / 2, static_cast<double>(position), 400000.0);
}

TEST(seek_percent, does_nothing_while_unloaded)
{
    player_harness harness(player_harness::core_only);
    harness.player().seek_percent(50.0f);  // no seeking interface: must not raise
    SUCCEED();
}

// The second case pins float rounding. Near 3000000000 floats lie 256 apart, and the expected
// value is one step below the exact half: 6000000000 * 50 rounds to 299999985664, and a hundredth
// of that to 2999999744. Double precision would give 3000000000 and fail.
TEST(seek_percent, single_precision_arithmetic)
{
    const struct {
        std::int64_t stop;
        float percent;
        std::int64_t expected;
    } cases[] = {{600000000, 50, 300000000}, {6000000000LL, 50, 2999999744LL}, {600000000, 0, 0},
                 {600000000, 100, 600000000}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, seek_position(c.stop, c.percent)) << c.stop;
}

} // namespace
