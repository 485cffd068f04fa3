// The clock a medium runs on: whatever ran in the graph before, and however
// the medium came into it, every filter of the medium runs on the graph's
// clock, so that the medium plays at its pace from its start.
#include "player/tolvik.h"

#include "support/debug_capture.h"
#include "support/player_harness.h"
#include "support/test_media.h"
#include "utility/scoped_lock.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using test_support::debug_capture;
using test_support::media_path;
using test_support::player_harness;

namespace {

std::string filter_name(IBaseFilter* filter)
{
    FILTER_INFO info = {};
    if (FAILED(filter->QueryFilterInfo(&info))) return "?";
    if (info.pGraph != nullptr) info.pGraph->Release();
    std::string name;
    for (const wchar_t* c = info.achName; *c; ++c) name += static_cast<char>(*c < 128 ? *c : '?');
    return name;
}

// Whether the graph has a clock and every filter in it has that clock.
::testing::AssertionResult every_filter_on_the_graphs_clock(IFilterGraph2* graph)
{
    IMediaFilterPtr graph_filter;
    if (FAILED(graph->QueryInterface(__uuidof(IMediaFilter), reinterpret_cast<void**>(&graph_filter))))
        return ::testing::AssertionFailure() << "the graph has no IMediaFilter";
    IReferenceClockPtr graph_clock;
    graph_filter->GetSyncSource(&graph_clock);
    if (!graph_clock) return ::testing::AssertionFailure() << "the graph has no clock";
    IEnumFiltersPtr filters;
    if (FAILED(graph->EnumFilters(&filters))) return ::testing::AssertionFailure() << "no filters to enumerate";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool all = true;
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        IReferenceClockPtr own;
        filter->GetSyncSource(&own);
        if (own != graph_clock) {
            if (all) result = ::testing::AssertionFailure();
            all = false;
            result << filter_name(filter) << (own ? " has another clock; " : " has no clock; ");
        }
        filter = nullptr;
    }
    return result;
}

// What ran in the graph before the clip, and how the clip came into it.
enum class way { open, next_then_play, next_while_playing, previous_while_playing, ending };

struct clock_case {
    const char* name;
    std::vector<const wchar_t*> entries;  // the list to begin with; the clip is clip_h264_aac.mp4
    way how;
};

TEST(clock, a_clip_runs_paced_on_the_graphs_clock_whatever_ran_before_and_however_it_came)
{
    const wchar_t* const clip = L"clip_h264_aac.mp4";
    const clock_case cases[] = {
        // A medium that failed ran an empty graph to its end, which gave the graph a clock of its own.
        {"opened after a missing file", {L"missing.mp4"}, way::open},
        {"opened after random bytes", {L"not_media.mp4"}, way::open},
        {"opened after a truncated MP4", {L"truncated.mp4"}, way::open},
        {"opened after a silent clip", {L"short_a.avi"}, way::open},
        {"played after Next from a missing file", {L"missing.mp4"}, way::next_then_play},
        {"Next while a silent clip plays", {L"track_a.avi", clip}, way::next_while_playing},
        {"Previous while a silent clip plays", {L"track_a.avi", clip}, way::previous_while_playing},
        {"the ending of a silent clip", {L"short_a.avi", clip}, way::ending},
        {"the ending of a missing file", {L"missing.mp4", clip}, way::ending},
    };
    for (const clock_case& c : cases) {
        SCOPED_TRACE(c.name);
        debug_capture capture;
        player_harness harness;
        tolvik& p = harness.player();
        for (const wchar_t* entry : c.entries) p.add_file(media_path(entry));
        if (c.how == way::ending) p.play_mode = ID_MODE_REPEAT_ALL;
        p.send_event(player_event::load);
        p.send_event(player_event::play);
        switch (c.how) {
        case way::open:
            // The first medium runs to its end (a failed one at once) and stops, reloaded.
            ASSERT_TRUE(capture.wait_for_line("posted ending (405)", std::chrono::seconds(20)));
            ASSERT_TRUE(harness.wait_for_state(player_state::stopped));
            p.send_event(player_event::unload);
            p.clear_playlist();
            p.add_file(media_path(clip));
            p.send_event(player_event::load);
            p.send_event(player_event::play);
            break;
        case way::next_then_play:
            ASSERT_TRUE(capture.wait_for_line("posted ending (405)", std::chrono::seconds(20)));
            ASSERT_TRUE(harness.wait_for_state(player_state::stopped));
            // Added now, so that the ending of the first stays on it.
            p.add_file(media_path(clip));
            p.send_event(player_event::next);
            p.send_event(player_event::play);
            break;
        case way::next_while_playing:
        case way::previous_while_playing:
            ASSERT_EQ(player_state::playing, static_cast<player_state>(p.state));
            // Running a while on the clock the graph chose for it.
            harness.pump(std::chrono::milliseconds(300));
            p.send_event(c.how == way::next_while_playing ? player_event::next : player_event::previous);
            break;
        case way::ending:
            ASSERT_TRUE(capture.wait_for_line("posted ending (405)", std::chrono::seconds(20)));
            // Queued behind the ending: its result is in once this returns.
            p.send_event(player_event::rwnd);
            break;
        }
        ASSERT_EQ(player_state::playing, static_cast<player_state>(p.state));
        ASSERT_TRUE(*p.playlist_position == media_path(clip));
        capture.clear();
        // The clip takes 4 s; unpaced it ended within about one.
        EXPECT_FALSE(capture.wait_for_line("EC_COMPLETE", std::chrono::milliseconds(2000)));
        LONGLONG position = -1;
        ASSERT_TRUE(p.media_seeking != nullptr);
        EXPECT_EQ(S_OK, p.media_seeking->GetCurrentPosition(&position));
        EXPECT_LT(position, 30000000) << "the clip is " << position / 10000 << " ms in after about 2 s";
        // Looked at once the graph has stopped, which keeps each filter's
        // clock: Wine's EnumFilters_Next now and then read a freed filter
        // (a null read in quartz) when the graph was enumerated while it ran
        // after a failed render, in 3 of 13 runs.
        p.send_event(player_event::stop);
        utility::scoped_lock hold(p.player_lock);
        EXPECT_TRUE(every_filter_on_the_graphs_clock(p.graph));
    }
}

} // namespace
