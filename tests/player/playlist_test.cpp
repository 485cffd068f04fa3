#include "player/tolvik.h"

#include "support/debug_capture.h"
#include "support/message_pump.h"
#include "support/player_harness.h"
#include "support/test_media.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

using test_support::media_path;
using test_support::player_harness;
using test_support::pump_until;

namespace {

TEST(playlist, add_file_sets_the_position_only_for_the_first_entry)
{
    player_harness harness(player_harness::core_only);
    tolvik& p = harness.player();
    // The position is an iterator into the list, and end() means that there is no current entry.
    // Adding to an empty list moves it to the new entry; later additions must leave it where it
    // is, or the entry playing would change under the player.
    EXPECT_TRUE(p.playlist_position == p.playlist.end());
    p.add_file(L"a");
    ASSERT_TRUE(p.playlist_position != p.playlist.end());
    EXPECT_EQ(L"a", *p.playlist_position);
    p.add_file(L"b");
    EXPECT_EQ(L"a", *p.playlist_position);
    EXPECT_EQ(2u, p.playlist.size());
    p.clear_playlist();
    EXPECT_TRUE(p.playlist.empty());
    EXPECT_TRUE(p.playlist_position == p.playlist.end());
}

// The current entry's letter: "a", "b" or "c".
std::string current_entry(tolvik& p)
{
    // Checked first because end() cannot be dereferenced. The empty result matches none of the
    // letters used in the tables.
    if (p.playlist_position == p.playlist.end()) return "";
    const std::wstring& name = *p.playlist_position;
    // The names end in a letter and the four characters of ".avi", so the letter is fifth from the
    // end: "track_b.avi" has 11 characters and index 6 is "b". Any entry read here needs at least
    // five characters.
    return std::string(1, static_cast<char>(name[name.size() - 5]));
}

// A row of the table below. prepare() uses the entry count, the start and the state to begin from;
// mode and move are applied after it, and the last two fields are compared.
struct move_case {
    int entries;              // 1 or 3
    int mode;                 // play mode command id
    player_event move;        // previous, next or ending
    player_state from;        // playing, paused or stopped
    const char* start;        // entry loaded before the move
    // In the rows where the event is refused this equals start, since the position does not move.
    const char* loaded;       // entry loaded after it ("" when refused)
    player_state result;      // state after it
};

bool wait_for_first_frame(player_harness& harness, std::chrono::seconds timeout = std::chrono::seconds(15))
{
    return pump_until([&] { return static_cast<bool>(harness.player().frame_presented); }, timeout);
}

// Waits (pumping) until the trace holds the line `count` times.
bool wait_for_lines(const test_support::debug_capture& capture, const std::string& line, size_t count,
                    std::chrono::seconds timeout = std::chrono::seconds(15))
{
    return pump_until(
        [&] {
            const std::vector<std::string> lines = capture.lines();
            return static_cast<size_t>(std::count(lines.begin(), lines.end(), line)) >= count;
        },
        timeout);
}

// Brings a fresh player to `from` with `start` loaded.
void prepare(player_harness& harness, int entries, const char* start, player_state from)
{
    tolvik& p = harness.player();
    const wchar_t* names[] = {L"track_a.avi", L"track_b.avi", L"track_c.avi"};
    // The first add_file puts the position on track_a, and the loop below walks on from there.
    // start must therefore be among the first `entries` names, or the walk would run past the end
    // of the list.
    for (int i = 0; i < entries; ++i) p.add_file(media_path(names[i]));
    while (current_entry(p) != start) ++p.playlist_position;
    // Loading opens the entry at the current position, so the walk has to come first.
    p.send_event(player_event::load);
    // A fatal assertion returns from this function only, and needs it to return void; the caller
    // carries on with its own checks.
    ASSERT_EQ(player_state::stopped, static_cast<player_state>(p.state));
    if (from != player_state::stopped) {
        p.send_event(player_event::play);
        // A medium ends after it has shown something: one that ends before
        // its first frame is one that cannot play, and is not repeated.
        ASSERT_TRUE(wait_for_first_frame(harness));
    }
    // Paused is reached by way of playing, so a paused player has shown a frame too.
    if (from == player_state::paused) p.send_event(player_event::pause);
    ASSERT_EQ(from, static_cast<player_state>(p.state));
}

TEST(playlist, moves_by_mode_event_and_state_with_the_real_handlers)
{
    const player_state S = player_state::stopped, Pa = player_state::paused, Pl = player_state::playing;
    const int normal = ID_MODE_NORMAL, all = ID_MODE_REPEAT_ALL, track = ID_MODE_REPEAT_TRACK;
    const player_event prev = player_event::previous, next = player_event::next, end = player_event::ending;
    // Columns are entries, mode, move, state before, start, entry after and state after. In Normal
    // mode, previous at "a" wraps to "c" and plays on, while next or ending at "c" wraps to "a"
    // and stops. A next or previous from paused ends in stopped, with the new entry loaded.
    const std::vector<move_case> cases = {
        // One entry: every move stays on it.
        {1, normal, prev, Pl, "a", "a", Pl}, {1, normal, next, Pl, "a", "a", S}, {1, normal, end, Pl, "a", "a", S},
        {1, all, next, Pl, "a", "a", Pl}, {1, all, end, Pl, "a", "a", Pl},
        {1, track, end, Pl, "a", "a", Pl}, {1, track, next, Pa, "a", "a", S}, {1, normal, prev, S, "a", "a", S},
        // Three entries, Normal.
        {3, normal, prev, Pl, "a", "c", Pl}, {3, normal, prev, Pa, "b", "a", S}, {3, normal, prev, S, "b", "a", S},
        {3, normal, next, Pl, "a", "b", Pl}, {3, normal, next, Pl, "c", "a", S}, {3, normal, next, Pa, "a", "b", S},
        {3, normal, next, S, "b", "c", S}, {3, normal, end, Pl, "a", "b", Pl}, {3, normal, end, Pl, "c", "a", S},
        // Three entries, Repeat All.
        {3, all, prev, Pl, "a", "c", Pl}, {3, all, next, Pl, "c", "a", Pl}, {3, all, next, Pa, "c", "a", S},
        {3, all, next, S, "a", "b", S}, {3, all, end, Pl, "c", "a", Pl}, {3, all, end, Pl, "b", "c", Pl},
        // Three entries, Repeat Track: only the end of a medium repeats.
        {3, track, prev, Pl, "b", "a", Pl}, {3, track, next, Pl, "b", "c", Pl}, {3, track, next, S, "c", "a", S},
        {3, track, end, Pl, "b", "b", Pl},
        // "ending" is accepted only while playing.
        {3, normal, end, Pa, "a", "a", Pa}, {3, all, end, S, "b", "b", S},
    };
    // One player serves all the rows, so each row first has to undo what the one before it left.
    player_harness harness(player_harness::with_device);
    tolvik& p = harness.player();
    for (const move_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, mode " + std::to_string(c.mode) + ", " +
                     event_name(c.move) + " from " + state_name(c.from) + " at " + c.start);
        // Back to unloaded with an empty list, as opening another medium does.
        if (p.state != player_state::unloaded && p.state != player_state::stopped) p.send_event(player_event::stop);
        // Playing and paused were brought to stopped just above, so unload is sent from stopped
        // here. The list is cleared only after that, once its entry is no longer loaded.
        if (p.state != player_state::unloaded) p.send_event(player_event::unload);
        p.clear_playlist();
        // Normal while preparing, so that a row's load and play do not run under the mode of the
        // row before. The mode under test is set just before the move.
        p.play_mode = ID_MODE_NORMAL;
        prepare(harness, c.entries, c.start, c.from);
        p.play_mode = c.mode;
        p.send_event(c.move);
        EXPECT_EQ(c.result, static_cast<player_state>(p.state));
        EXPECT_EQ(c.loaded, current_entry(p));
        // The entry really is in the graph: the media interfaces are there again.
        EXPECT_TRUE(p.media_control != nullptr);
    }
}

TEST(playlist, an_empty_list_makes_the_moves_do_nothing)
{
    player_harness harness(player_harness::core_only);
    tolvik& p = harness.player();
    p.send_event(player_event::load);  // nothing to load: stopped with no graph
    ASSERT_EQ(player_state::stopped, static_cast<player_state>(p.state));
    // The position is end() here, so a handler that stepped or dereferenced it without looking
    // would go wrong.
    p.send_event(player_event::next);
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state));
    p.send_event(player_event::previous);
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state));
}

TEST(playlist, shuffle_plays_each_of_five_entries_once_per_round)
{
    player_harness harness(player_harness::with_device);
    tolvik& p = harness.player();
    // Two files appear twice, so five entries have only three different names.
    const wchar_t* names[] = {L"track_a.avi", L"track_b.avi", L"track_c.avi", L"track_a.avi", L"track_b.avi"};
    for (const wchar_t* n : names) p.add_file(media_path(n));
    p.play_mode = ID_MODE_SHUFFLE;
    p.send_event(player_event::load);
    p.send_event(player_event::play);
    ASSERT_EQ(player_state::playing, static_cast<player_state>(p.state));
    // Entries are told apart by address, not by text, which would give three at most. This holds
    // because the list is not changed after this point. The entry playing at the start counts as
    // the first of the round, and four endings bring the other four.
    std::set<const std::wstring*> seen = {&*p.playlist_position};
    for (int i = 0; i < 4; ++i) {
        p.send_event(player_event::ending);
        ASSERT_EQ(player_state::playing, static_cast<player_state>(p.state));
        seen.insert(&*p.playlist_position);
    }
    EXPECT_EQ(5u, seen.size());
}

TEST(playlist, a_medium_played_to_its_end_becomes_ending)
{
    // Made before the harness so that the trace is caught from the player's first line.
    test_support::debug_capture capture;
    player_harness harness(player_harness::with_device);
    tolvik& p = harness.player();
    p.add_file(media_path(L"short_a.avi"));
    p.send_event(player_event::load);
    p.send_event(player_event::play);
    ASSERT_TRUE(capture.wait_for_line("EC_COMPLETE", std::chrono::seconds(20)));
    // Normal mode with one entry: reloaded and stopped.
    ASSERT_TRUE(harness.wait_for_state(player_state::stopped));
    std::vector<std::string> lines = capture.lines();
    // Each search starts at the line found by the one before, so the order is checked as well as
    // the presence: completion, posting, then the handler running in playing. The reload and the
    // new state are both searched from that last line, so their order between themselves is not.
    int complete = test_support::find_line(lines, "EC_COMPLETE");
    int posting = test_support::find_line(lines, "posting ending (405)", complete);
    EXPECT_GE(posting, 0);
    EXPECT_GE(test_support::find_line(lines, "posted ending (405)", posting), 0);
    int current = test_support::find_line(lines, "current state: playing", posting);
    EXPECT_GE(current, 0);
    // The line holds the whole signature, so renaming do_load or changing its return type changes
    // the text to look for.
    EXPECT_GE(test_support::find_line(lines, "unsigned __int64 __cdecl tolvik::do_load(void)", current), 0);
    EXPECT_GE(test_support::find_line(lines, "new state: stopped", current), 0);
    EXPECT_TRUE(p.media_control != nullptr);
}

TEST(playlist, media_that_never_play_are_not_repeated_and_a_list_of_them_stops)
{
    const int all = ID_MODE_REPEAT_ALL, track = ID_MODE_REPEAT_TRACK, shuffle = ID_MODE_SHUFFLE;
    struct failing_case {
        const char* name;
        int mode;
        std::vector<std::wstring> entries;
        size_t endings;         // until the player settles
        player_state result;
        std::wstring loaded;    // the entry loaded then
    };
    const std::wstring missing = media_path(L"missing.avi"), also_missing = media_path(L"also_missing.avi");
    const std::wstring truncated = media_path(L"truncated.avi"), clip = media_path(L"track_b.avi");
    const failing_case cases[] = {
        {"Repeat Track, a missing file", track, {missing}, 1, player_state::stopped, missing},
        {"Repeat Track, a truncated file", track, {truncated}, 1, player_state::stopped, truncated},
        {"Repeat All, a missing file", all, {missing}, 1, player_state::stopped, missing},
        {"Repeat All, two missing files", all, {missing, also_missing}, 2, player_state::stopped, missing},
        {"Shuffle, two missing files", shuffle, {missing, also_missing}, 2, player_state::stopped, L""},
        {"Repeat All, a missing file before a clip", all, {missing, clip}, 1, player_state::playing, clip},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::debug_capture capture;
        player_harness harness(player_harness::with_device);
        tolvik& p = harness.player();
        for (const std::wstring& entry : c.entries) p.add_file(entry);
        p.play_mode = c.mode;
        p.send_event(player_event::load);
        p.send_event(player_event::play);
        ASSERT_TRUE(wait_for_lines(capture, "posted ending (405)", c.endings)) << "no ending";
        // Queued behind the last ending: its result is in once this returns.
        p.send_event(player_event::rwnd);
        EXPECT_EQ(c.result, static_cast<player_state>(p.state)) << state_name(p.state);
        if (!c.loaded.empty()) {
            EXPECT_TRUE(*p.playlist_position == c.loaded);
        }
    }
}

TEST(playlist, an_ending_into_entries_that_cannot_load_goes_through_the_list_and_stops)
{
    // Without a device every load raises before the graph's interfaces are
    // taken: each entry the ending comes to counts as one that never played.
    struct {
        const char* name;
        int mode;
        size_t loads;  // b, c, a (Normal stops there) and b again; Repeat Track: a twice
    } cases[] = {
        {"Normal", ID_MODE_NORMAL, 3},
        {"Repeat All", ID_MODE_REPEAT_ALL, 4},
        {"Repeat Track", ID_MODE_REPEAT_TRACK, 2},
        {"Shuffle", ID_MODE_SHUFFLE, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_harness harness(player_harness::with_device);
        tolvik& p = harness.player();
        prepare(harness, 3, "a", player_state::playing);
        p.play_mode = c.mode;
        p.destroy_device();
        test_support::debug_capture capture;
        p.send_event(player_event::ending);
        EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state));
        EXPECT_TRUE(p.media_control == nullptr);
        const std::vector<std::string> lines = capture.lines();
        EXPECT_EQ(c.loads, static_cast<size_t>(std::count(lines.begin(), lines.end(),
                                                          "unsigned __int64 __cdecl tolvik::do_load(void)")));
        // Usable once a device is there again: the next entry loads and plays.
        p.create_device();
        p.send_event(player_event::next);
        p.send_event(player_event::play);
        EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
    }
}

// A core whose presenter is held at its first frame, before the frame is
// shown, until released.
class core_holding_frames : public tolvik {
public:
    dimensions current_video_size() override
    {
        ::WaitForSingleObject(release, 15000);
        return tolvik::current_video_size();
    }
    utility::owned_handle release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

TEST(playlist, a_video_that_ends_before_its_first_frame_is_not_repeated)
{
    test_support::debug_capture capture;
    test_support::basic_player_harness<core_holding_frames> harness;
    core_holding_frames& p = harness.player();
    p.add_file(media_path(L"track_a.avi"));
    p.play_mode = ID_MODE_REPEAT_TRACK;
    p.send_event(player_event::load);
    ASSERT_TRUE(p.has_video);
    p.send_event(player_event::play);
    ASSERT_EQ(player_state::playing, static_cast<player_state>(p.state));

    // The ending is taken while the first frame is still held; stopping
    // the graph then waits for the held frame, so it goes once the
    // handler has begun.
    p.post_event(player_event::ending);
    EXPECT_TRUE(capture.wait_for_line("current state: playing", std::chrono::seconds(15)));
    ::SetEvent(p.release);
    p.send_event(player_event::rwnd);
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state)) << state_name(p.state);
    EXPECT_TRUE(p.media_control != nullptr) << "reloaded, not played";
}

TEST(playlist, ending_after_a_stop_is_refused)
{
    test_support::debug_capture capture;
    player_harness harness(player_harness::with_device);
    tolvik& p = harness.player();
    p.add_file(media_path(L"track_a.avi"));
    p.send_event(player_event::load);
    p.send_event(player_event::play);
    p.send_event(player_event::stop);
    // Stands for an ending that arrives late, after the player was stopped: it must be refused and
    // traced, and must not move the list.
    p.send_event(player_event::ending);
    EXPECT_TRUE(capture.contains_line("the event ending is not permitted in state stopped"));
    EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state));
}

} // namespace
