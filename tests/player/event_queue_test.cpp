/*
 * Checks the player's event queue through its debug trace: what is written, in what order, and
 * when a caller gets control back. Each test opens a capture before it makes a player, so the
 * capture is still recording while the player is destroyed and its threads end. Events go in by
 * post_event, which leaves the work to the message thread, by send_event, which returns once the
 * event is dealt with, or straight into dispatch_event. The checks then compare positions of lines
 * in the captured trace, and the player's state beside them.
 */
#include "player/tolvik.h"

#include "support/debug_capture.h"
#include "support/player_harness.h"

#include <gtest/gtest.h>

#include <thread>

using test_support::debug_capture;
using test_support::find_line;
using test_support::player_harness;

namespace {

// Index of `line`, failing the test when it is missing.
int line_at(const std::vector<std::string>& lines, const std::string& line, int from = 0)
{
    // The index is negative when the line is missing. The expectation does not stop the test, so a
    // caller that goes on with `result + 1` then searches from the first line again.
    int at = find_line(lines, line, from);
    EXPECT_GE(at, 0) << "missing line: " << line;
    return at;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(event_queue, posting_traces_before_and_after_and_the_thread_refuses)
{
    debug_capture capture;
    player_harness harness(player_harness::core_only);
    harness.player().post_event(player_event::stop);
    // The refusal is traced by the message thread, after post_event may already have returned, so
    // the test has to wait for it before it takes the lines.
    ASSERT_TRUE(capture.wait_for_line("the event stop is not permitted in state unloaded"));
    std::vector<std::string> lines = capture.lines();
    int posting = line_at(lines, "posting stop (401)");
    line_at(lines, "posted stop (401)", posting + 1);
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(harness.player().state));
}

TEST(event_queue, the_trace_numbers_are_the_event_plus_1024_in_hex)
{
    debug_capture capture;
    player_harness harness(player_harness::core_only);
    // Indexed by the event's numeric value, so the strings must stay in the order of player_event.
    // Event 3 is play: 1024 + 3 = 1027, which is 403 in hex. The entry for load only holds place
    // 0, as both loops start at 1.
    const char* expected[] = {"load (400)", "stop (401)", "pause (402)", "play (403)", "unload (404)",
                              "ending (405)", "previous (406)", "next (407)", "rwnd (408)", "ffwd (409)"};
    // Only events the unloaded player refuses, so nothing runs.
    for (int e = 1; e < player_event_count; ++e) harness.player().post_event(static_cast<player_event>(e));
    std::vector<std::string> lines = capture.lines();
    for (int e = 1; e < player_event_count; ++e) {
        // Each search starts at the first line and the text names the event, so refusals traced in
        // between by the message thread do not disturb it.
        const int posting = line_at(lines, std::string("posting ") + expected[e]);
        line_at(lines, std::string("posted ") + expected[e], posting + 1);
    }
}

TEST(event_queue, sending_returns_after_the_event_was_dealt_with)
{
    debug_capture capture;
    player_harness harness(player_harness::core_only);
    harness.player().send_event(player_event::unload);
    std::vector<std::string> lines = capture.lines();
    // Each search starts after the line found before it, so the three lines must appear in this
    // order. The refusal between the other two shows that send_event did not return early.
    int sending = line_at(lines, "sending unload (404)");
    int refused = line_at(lines, "the event unload is not permitted in state unloaded", sending + 1);
    line_at(lines, "sent unload (404)", refused + 1);
}

TEST(event_queue, two_senders_on_two_threads_are_both_released)
{
    debug_capture capture;
    player_harness harness(player_harness::core_only);
    std::thread first([&] { harness.player().send_event(player_event::stop); });
    std::thread second([&] { harness.player().send_event(player_event::pause); });
    // A sender that was never released would hang its join, so getting past both joins is already
    // part of the test.
    first.join();
    second.join();
    std::vector<std::string> lines = capture.lines();
    // Which of the two events is handled first is left open, so each is checked only against its
    // own refusal: the inner call finds the refusal, and the "sent" line must not come before it.
    line_at(lines, "sent stop (401)", line_at(lines, "the event stop is not permitted in state unloaded"));
    line_at(lines, "sent pause (402)", line_at(lines, "the event pause is not permitted in state unloaded"));
}

TEST(event_queue, pending_events_run_before_the_thread_exits)
{
    debug_capture capture;
    {
        player_harness harness(player_harness::core_only);
        // Posting does not wait, so some of the twenty events may still be queued when the harness
        // is destroyed at the end of this scope.
        for (int i = 0; i < 20; ++i) harness.player().post_event(player_event::play);
    }
    std::vector<std::string> lines = capture.lines();
    // The lines are read after the harness is gone. All twenty refusals must be there, and the
    // last of them must stand before "exiting"; a thread that dropped its queue on exit would give
    // fewer than 20.
    int exiting = line_at(lines, "exiting");
    int refusals = 0, last = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[i] == "the event play is not permitted in state unloaded") ++refusals, last = i;
    EXPECT_EQ(20, refusals);
    EXPECT_LT(last, exiting);
}

TEST(event_queue, an_idle_core_sends_nothing_and_ends_its_threads)
{
    debug_capture capture;
    // Duplicates keep the thread objects open for waiting after the player has gone, whatever it
    // does with its own handles. SYNCHRONIZE is the only right a wait needs.
    HANDLE message_thread = nullptr, media_event_thread = nullptr;
    {
        player_harness harness(player_harness::core_only);
        ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), harness.player().message_thread, ::GetCurrentProcess(),
                                      &message_thread, SYNCHRONIZE, FALSE, 0));
        ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), harness.player().media_event_thread,
                                      ::GetCurrentProcess(), &media_event_thread, SYNCHRONIZE, FALSE, 0));
    }
    // A timeout of zero only asks whether the thread has ended, so both must have finished by the
    // time the destructor returned.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(message_thread, 0));
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(media_event_thread, 0));
    ::CloseHandle(message_thread);
    ::CloseHandle(media_event_thread);
    // Nothing but the exit: no sends, and the media event thread stopped without a line.
    EXPECT_EQ((std::vector<std::string>{"exiting"}), capture.lines());
}

// The message thread starts before the graph manager is made. When that
// fails (here: COM is not initialised on the constructing thread), the
// exception must not leave the thread running with a core that is gone.
TEST(event_queue, a_core_that_fails_to_construct_ends_the_thread_it_started)
{
    debug_capture capture;
    // Written by the other thread and read only after the join, so it needs no lock. It stays S_OK
    // when the construction succeeds.
    HRESULT failure = S_OK;
    std::thread without_com([&failure] {
        try {
            tolvik core;
        } catch (const _com_error& e) {
            failure = e.Error();
        }
    });
    without_com.join();
    // A thread without COM still reaches the multithreaded apartment while
    // one exists in the process (a test before this one in the same run may
    // leave one): the construction cannot be made to fail then.
    if (failure == S_OK) GTEST_SKIP() << "the process has a multithreaded apartment";
    ASSERT_EQ(CO_E_NOTINITIALIZED, failure);
    // Ended by the time the exception left the constructor.
    EXPECT_EQ((std::vector<std::string>{"exiting"}), capture.lines());
}

TEST(dispatch_event, an_event_outside_the_table_is_refused)
{
    debug_capture capture;
    player_harness harness(player_harness::core_only);
    // Called on the test's own thread, past the queue, so there is nothing to wait for. The value
    // 12 lies above ffwd, which is 9, and -1 lies below load, which is 0, so both ends of the
    // range are tried.
    harness.player().dispatch_event(static_cast<player_event>(12));
    harness.player().dispatch_event(static_cast<player_event>(-1));
    std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(),
                            std::string("the event (not an event) is not permitted in state unloaded")));
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(harness.player().state));
}

TEST(dispatch_event, a_permitted_event_traces_the_states_around_its_handler)
{
    debug_capture capture;
    player_harness harness(player_harness::core_only);
    // With nothing to load the handler builds nothing, and still the load is done.
    harness.player().send_event(player_event::load);
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(harness.player().state));
    std::vector<std::string> lines = capture.lines();
    // The handler traces its own signature, which must fall between the old state and the new one:
    // the state changes only after the handler has returned.
    int current = line_at(lines, "current state: unloaded");
    int handler = line_at(lines, "unsigned __int64 __cdecl tolvik::do_load(void)", current + 1);
    line_at(lines, "new state: stopped", handler + 1);
}

TEST(dispatch_event, a_handler_that_fails_keeps_the_state_and_releases_the_sender)
{
    debug_capture capture;
    player_harness harness(player_harness::core_only);
    harness.player().send_event(player_event::load);
    ASSERT_EQ(player_state::stopped, static_cast<player_state>(harness.player().state));
    // Nothing was built, so playing fails on the empty control interface.
    harness.player().send_event(player_event::play);
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(harness.player().state));
    std::vector<std::string> lines = capture.lines();
    int current = line_at(lines, "current state: stopped");
    // 80004003 is E_POINTER. The line carries the signature of message_thread_proc and not that of
    // the handler, so the failure is reported there, and "sent play" must still follow it or the
    // sender would wait for ever.
    int failed = line_at(lines, "unsigned long __cdecl tolvik::message_thread_proc(void *) 80004003", current + 1);
    line_at(lines, "sent play (403)", failed + 1);
    EXPECT_EQ(-1, find_line(lines, "new state: playing"));
    // The thread goes on serving the queue.
    capture.clear();
    harness.player().send_event(player_event::unload);
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(harness.player().state)) << joined(capture.lines());
}

TEST(core, destroying_a_stopped_core_sends_only_unload)
{
    debug_capture capture;
    {
        player_harness harness(player_harness::core_only);
        harness.player().send_event(player_event::load);
        ASSERT_EQ(player_state::stopped, static_cast<player_state>(harness.player().state));
        // Drops the trace of the load, so the lines read below come from the destruction alone.
        capture.clear();
    }
    std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(-1, find_line(lines, "sending stop (401)"));
    line_at(lines, "sent unload (404)", line_at(lines, "sending unload (404)"));
}

} // namespace
