#include "shell/player_window_fixture.h"
#include "shell/recording_taskbar.h"

#include "resource.h"
#include "support/debug_capture.h"
#include "support/test_media.h"
#include "utility/owned_handle.h"
#include "utility/scoped_lock.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using shell_test::loading_window_test;
using shell_test::player_window_test;
using shell_test::recording_taskbar;
using strings = std::vector<std::string>;

// The window with a recording taskbar in place of the shell's.
template <class base>
class taskbar_fixture : public base {
protected:
    taskbar_fixture() : record(new recording_taskbar), held(record)
    {
        ITaskbarList3Ptr list = held;
        this->main.taskbar = taskbar_button([list] { return list; });
    }

    // The shell's word that the button exists; whether the window then
    // follows the player on its timer (the timer is stopped either way, so
    // that the test alone decides when the button follows).
    bool button_created()
    {
        ::SendMessageW(this->handle, this->main.taskbar.created_message(), 0, 0);
        return ::KillTimer(this->handle, taskbar_timer) != FALSE;
    }

    // The calls made since the last look.
    strings new_calls()
    {
        strings calls(record->calls.begin() + static_cast<std::ptrdiff_t>(seen), record->calls.end());
        seen = record->calls.size();
        return calls;
    }

    // Posts the event, waits for the state and has the button follow.
    strings follow_event(player_event e, player_state s)
    {
        this->player.post_event(e);
        EXPECT_TRUE(this->harness.wait_for_state(s)) << state_name(s);
        this->main.follow_taskbar(this->handle);
        return new_calls();
    }

    bool wait_until(const std::function<bool()>& reached)
    {
        for (int i = 0; i < 300; ++i) {
            if (reached()) return true;
            this->harness.pump(std::chrono::milliseconds(50));
        }
        return reached();
    }

    recording_taskbar* record;
    ITaskbarList3Ptr held;
    std::size_t seen = 0;
};

using taskbar_window_test = taskbar_fixture<player_window_test>;
using taskbar_loading_test = taskbar_fixture<loading_window_test>;

TEST_F(taskbar_loading_test, the_progress_follows_play_pause_stop_and_unload)
{
    ASSERT_TRUE(harness.load(test_support::media_path(L"long_320x240_25.avi")));
    ASSERT_TRUE(button_created());
    EXPECT_EQ(strings{"add Previous Play Next"}, new_calls());
    EXPECT_EQ(handle, record->window);
    // Stopped: no bar.
    main.follow_taskbar(handle);
    EXPECT_EQ(strings{}, new_calls());

    const strings played = follow_event(player_event::play, player_state::playing);
    ASSERT_EQ(3u, played.size());
    EXPECT_EQ("state normal", played[0]);
    // The clip is 30 s long: within its first tenth.
    EXPECT_EQ(0u, played[1].rfind("value ", 0)) << played[1];
    EXPECT_LT(std::stoul(played[1].substr(6)), 100u) << played[1];
    EXPECT_EQ(played[1].substr(played[1].find('/')), "/1000");
    EXPECT_EQ("update Pause", played[2]);
    // A second on, the value is where the medium is.
    harness.pump(std::chrono::milliseconds(1100));
    const std::uint64_t before = taskbar::progress_value(player.playback_percent());
    main.follow_taskbar(handle);
    const std::uint64_t after = taskbar::progress_value(player.playback_percent());
    const strings moved = new_calls();
    ASSERT_EQ(1u, moved.size());
    const unsigned long value = std::stoul(moved[0].substr(6));
    EXPECT_GT(value, std::stoul(played[1].substr(6))) << moved[0];
    EXPECT_GE(value, before) << moved[0];
    EXPECT_LE(value, after) << moved[0];

    EXPECT_EQ((strings{"state paused", "update Play"}), follow_event(player_event::pause, player_state::paused));
    EXPECT_EQ((strings{"state normal", "update Pause"}), follow_event(player_event::play, player_state::playing));
    EXPECT_EQ((strings{"state none", "update Play"}), follow_event(player_event::stop, player_state::stopped));
    // Long after, stopped and then unloaded: still no bar, and no value that would show one.
    harness.pump(std::chrono::milliseconds(1100));
    main.follow_taskbar(handle);
    EXPECT_EQ(strings{}, new_calls());
    EXPECT_EQ(strings{}, follow_event(player_event::unload, player_state::unloaded));
}

TEST_F(taskbar_loading_test, closing_a_playing_medium_takes_the_bar_away)
{
    main.open_media_list({test_support::media_path(L"long_320x240_25.avi")});
    ASSERT_TRUE(harness.wait_for_state(player_state::playing));
    // A button made while the medium plays shows it at once.
    ASSERT_TRUE(button_created());
    const strings made = new_calls();
    ASSERT_EQ(3u, made.size());
    EXPECT_EQ("add Previous Pause Next", made[0]);
    EXPECT_EQ("state normal", made[1]);
    EXPECT_EQ(0u, made[2].rfind("value ", 0)) << made[2];

    ::SendMessageW(handle, WM_COMMAND, ID_CLOSE_FILE, 0);
    ASSERT_EQ(player_state::unloaded, player.state.load());
    main.follow_taskbar(handle);
    EXPECT_EQ((strings{"state none", "update Play"}), new_calls());
}

// A Next's load holds the player's lock through its source's opening: the
// button follows the player without waiting for it.
TEST_F(taskbar_loading_test, following_the_player_while_a_load_holds_its_lock_does_not_wait)
{
    main.open_media_list({test_support::media_path(L"long_320x240_25.avi")});
    ASSERT_TRUE(harness.wait_for_state(player_state::playing));
    ASSERT_TRUE(button_created());
    const utility::owned_handle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const utility::owned_handle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread load([&] {
        utility::scoped_lock hold(player.player_lock);
        ::SetEvent(held);
        ::WaitForSingleObject(release, 10000);
    });
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(held, 10000));
    const auto start = std::chrono::steady_clock::now();
    main.follow_taskbar(handle);
    const auto taken = std::chrono::steady_clock::now() - start;
    ::SetEvent(release);
    load.join();
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count(), 100);
}

TEST_F(taskbar_loading_test, the_thumbnail_buttons_send_the_panel_commands)
{
    const std::wstring a = test_support::media_path(L"track_a.avi");
    const std::wstring b = test_support::media_path(L"track_b.avi");
    main.open_media_list({a, b});
    ASSERT_TRUE(harness.wait_for_state(player_state::playing));
    ASSERT_TRUE(button_created());
    ASSERT_EQ(3u, record->added.size());
    // Small icons at the window's DPI: 16 pixels at the test prefix's 96.
    for (const recording_taskbar::button& button : record->added) {
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(button.icon, &info));
        BITMAP colour = {};
        ::GetObjectW(info.hbmColor, sizeof(colour), &colour);
        EXPECT_EQ(16, colour.bmWidth);
        EXPECT_EQ(16, colour.bmHeight);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    }
    EXPECT_NE(record->added[1].icon, record->added[0].icon);
    EXPECT_NE(record->added[1].icon, record->added[2].icon);

    // What the shell sends for a click on the n-th button.
    auto click = [&](std::size_t n) {
        ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(record->added[n].id, THBN_CLICKED),
                       reinterpret_cast<LPARAM>(handle));
    };
    auto at = [&](const std::wstring& entry, player_state s) {
        return [&, entry, s] {
            return player.state == s && player.playlist_position != player.playlist.end()
                   && *player.playlist_position == entry;
        };
    };
    click(2);
    EXPECT_TRUE(wait_until(at(b, player_state::playing))) << "Next";
    click(0);
    EXPECT_TRUE(wait_until(at(a, player_state::playing))) << "Previous";
    click(1);
    EXPECT_TRUE(wait_until(at(a, player_state::paused))) << "Play/Pause while playing";
    main.follow_taskbar(handle);
    ASSERT_FALSE(record->updated.empty());
    // The icon it now shows plays, under the same command.
    EXPECT_EQ(record->added[1].id, record->updated.back().id);
    EXPECT_EQ(L"Play", record->updated.back().tip);
    click(1);
    EXPECT_TRUE(wait_until(at(a, player_state::playing))) << "Play/Pause while paused";
}

// The times the window's clock would give, in ms.
TEST_F(taskbar_window_test, the_value_changes_at_most_once_a_second)
{
    ASSERT_TRUE(button_created());
    new_calls();
    taskbar_button& button = main.taskbar;
    button.follow(handle, player_state::playing, 10.0f, 50000);
    EXPECT_EQ((strings{"state normal", "value 100/1000", "update Pause"}), new_calls());
    button.follow(handle, player_state::playing, 12.0f, 50999);
    EXPECT_EQ(strings{}, new_calls());
    button.follow(handle, player_state::playing, 13.0f, 51000);
    EXPECT_EQ(strings{"value 130/1000"}, new_calls());
    button.follow(handle, player_state::paused, 13.5f, 51200);
    EXPECT_EQ((strings{"state paused", "update Play"}), new_calls());
    button.follow(handle, player_state::paused, 13.5f, 52500);
    EXPECT_EQ(strings{"value 135/1000"}, new_calls());
    button.follow(handle, player_state::stopped, 0.0f, 60000);
    EXPECT_EQ(strings{"state none"}, new_calls());
    // Playing again shows the value with the bar, a moment after the last.
    button.follow(handle, player_state::playing, 0.0f, 60100);
    EXPECT_EQ((strings{"state normal", "value 0/1000", "update Pause"}), new_calls());
    EXPECT_EQ(handle, record->window);
}

// A button made again while the toolbar is there (the window hidden and
// shown): the toolbar, which cannot be added twice, is updated instead.
TEST_F(taskbar_window_test, a_toolbar_that_is_there_already_is_updated)
{
    ASSERT_TRUE(button_created());
    record->add_answer = E_INVALIDARG;
    test_support::debug_capture capture;
    ASSERT_TRUE(button_created());
    EXPECT_EQ((strings{"add Previous Play Next", "add Previous Play Next", "update Previous Play Next"}),
              new_calls());
    player.state = player_state::playing;
    main.follow_taskbar(handle);
    player.state = player_state::unloaded;
    EXPECT_EQ((strings{"state normal", "value 0/1000", "update Pause"}), new_calls());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(player_window_test, without_a_taskbar_nothing_is_called_and_the_failure_is_traced_once)
{
    struct source_case {
        const char* name;
        std::function<ITaskbarList3Ptr()> make;
        std::string trace;
    };
    const source_case cases[] = {
        {"no class", []() -> ITaskbarList3Ptr { throw _com_error(REGDB_E_CLASSNOTREG); },
         "bool __cdecl taskbar_button::button_created(struct HWND__ *,enum player_state) 80040154"},
        {"no object", [] { return ITaskbarList3Ptr(); },
         "bool __cdecl taskbar_button::button_created(struct HWND__ *,enum player_state) 80004002"},
    };
    for (const source_case& c : cases) {
        SCOPED_TRACE(c.name);
        main.taskbar = taskbar_button(c.make);
        test_support::debug_capture capture;
        for (int i = 0; i < 3; ++i) {
            ::SendMessageW(handle, main.taskbar.created_message(), 0, 0);
            EXPECT_FALSE(::KillTimer(handle, taskbar_timer));
            EXPECT_FALSE(main.taskbar.active());
        }
        EXPECT_EQ(strings{c.trace}, capture.lines());
    }
}

TEST_F(taskbar_window_test, a_failing_taskbar_is_given_up_after_one_trace_until_the_button_is_made_again)
{
    record->answer = E_NOTIMPL;
    test_support::debug_capture capture;
    ::SendMessageW(handle, main.taskbar.created_message(), 0, 0);
    EXPECT_FALSE(::KillTimer(handle, taskbar_timer));
    EXPECT_EQ((strings{"add Previous Play Next", "update Previous Play Next"}), new_calls());
    main.follow_taskbar(handle);
    EXPECT_EQ(strings{}, new_calls());
    EXPECT_EQ(strings{"bool __cdecl taskbar_button::button_created(struct HWND__ *,enum player_state) 80004001"},
              capture.lines());

    // The shell restarted: the button is made again and works.
    record->answer = S_OK;
    ASSERT_TRUE(button_created());
    EXPECT_EQ(strings{"add Previous Play Next"}, new_calls());
    // A call that fails then is not traced again, and ends the calls.
    player.state = player_state::playing;
    record->answer = E_FAIL;
    main.follow_taskbar(handle);
    EXPECT_EQ(strings{"state normal"}, new_calls());
    main.follow_taskbar(handle);
    EXPECT_EQ(strings{}, new_calls());
    player.state = player_state::unloaded;
    EXPECT_EQ(1u, capture.lines().size());
}

} // namespace
