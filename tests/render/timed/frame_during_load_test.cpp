// A load holds the player's lock for as long as its source takes to open:
// the window goes on drawing and answering meanwhile.
#include "player/tolvik.h"

#include "player/player_notices.h"
#include "render/player_scene.h"
#include "render/private_messages.h"
#include "render/slow_graph.h"
#include "resource.h"
#include "shell/open_url_dialogue.h"
#include "shell/single_instance.h"
#include "shell/window.h"
#include "support/debug_capture.h"
#include "support/message_pump.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "utility/child_process.h"
#include "utility/scoped_lock.h"
#include "utility/thread_start.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using test_support::debug_capture;
using test_support::media_path;

namespace {

using clock_type = std::chrono::steady_clock;

// A core whose graphs open their sources slowly once `slow` is set.
class core_with_slow_sources : public tolvik {
public:
    IUnknownPtr make_graph_manager() override
    {
        IUnknownPtr made = tolvik::make_graph_manager();
        if (!slow) return made;
        return IUnknownPtr(
            static_cast<IFilterGraph2*>(new slow_graph(made, open_wait, render_file_entered, release_load)), false);
    }
    bool slow = false;
    std::atomic<DWORD> open_wait{5000};
    utility::owned_handle render_file_entered{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Ends the wait of the RenderFile that waits now.
    utility::owned_handle release_load{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

// Watches the window's messages before the player handles them.
struct message_watch : message_handler {
    std::function<void(UINT, WPARAM)> hook;
    bool wants_message(HWND, UINT message, WPARAM wparam, LPARAM) override
    {
        if (hook) hook(message, wparam);
        return false;
    }
    LRESULT message_proc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};


class frame_during_load : public ::testing::Test {
protected:
    frame_during_load() : ole(SUCCEEDED(::OleInitialize(nullptr)))
    {
        player.main_window.create_window();
        player.scene.reset(new player_scene(&player, &player.main_window));
        player.main_window.attach(player.scene.get());
        player.main_window.attach(&watch);
        // The render thread as the message loop starts it; it makes the device.
        player.render_timer = ::CreateWaitableTimerW(nullptr, TRUE, nullptr);
        player.render_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        player.render_stop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        player.render_thread = utility::start_thread(static_cast<tolvik*>(&player), &tolvik::render_thread_proc, nullptr, "Render Thread");
        LARGE_INTEGER due;
        due.QuadPart = -400000;
        ::SetWaitableTimer(player.render_timer, &due, 0, nullptr, nullptr, FALSE);
    }
    ~frame_during_load() override
    {
        watch.hook = nullptr;
        player.main_window.handlers.erase(&watch);
        if (player.render_thread != nullptr) player.stop_render_thread();
        if (player.main_window.get_handle() != nullptr) {
            ::DestroyWindow(player.main_window.get_handle());
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        }
    }

    // Once the first frame is up, the next load makes a slow graph, whose
    // sources open after `wait` ms unless released.
    ::testing::AssertionResult slow_from_the_next_load(DWORD wait)
    {
        if (test_support::time_until([&] { return player.presents > 0; }, std::chrono::seconds(10)).count() >= 10000)
            return ::testing::AssertionFailure() << "no first frame";
        player.slow = true;
        player.open_wait = wait;
        player.drop_graph();
        return ::testing::AssertionSuccess();
    }

    // A Next, whose slow source has begun to open and waits 5 s or for a
    // release; false when it did not begin within 10 s.
    bool a_next_waits_in_its_source()
    {
        player.open_wait = 5000;
        ::ResetEvent(player.render_file_entered);
        ::ResetEvent(player.release_load);  // a release the last load did not wait for
        player.post_event(player_event::next);
        return test_support::pump_until_signalled(player.render_file_entered, std::chrono::milliseconds(10000));
    }

    // The source that waits opens now, and those after it at once.
    void release_the_load()
    {
        player.open_wait = 0;
        ::SetEvent(player.release_load);
    }

    // The list is `medium` alone, and it plays.
    bool plays_alone(const std::wstring& medium)
    {
        return player.state == player_state::playing && player.playlist.size() == 1 &&
               player.playlist.front() == medium;
    }

    bool ole;
    core_with_slow_sources player;
    message_watch watch;
};

TEST_F(frame_during_load, the_window_draws_and_answers_keys_and_the_menu_while_a_source_opens)
{
    const HWND window = player.main_window.get_handle();
    ASSERT_TRUE(slow_from_the_next_load(5000));
    player.add_file(media_path(L"clip_320x240_50.avi"));
    player.post_event(player_event::load);
    const auto load_start = clock_type::now();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(player.render_file_entered, 10000));

    // Uncovered, the window draws its splash and panel again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::uint32_t before = player.presents;
        ::InvalidateRect(window, nullptr, FALSE);
        EXPECT_LE(test_support::time_until([&] { return player.presents != before; }, std::chrono::seconds(6)).count(), 100);
    }

    // A seek key is answered (nothing is loaded yet: it cannot seek).
    {
        debug_capture capture;
        ::PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 1);
        ::PostMessageW(window, WM_KEYUP, VK_RIGHT, 0xC0000001);
        EXPECT_LE(test_support::time_until([&] { return capture.contains_line("Cannot seek"); }, std::chrono::seconds(6)).count(),
                  100);
    }

    // The context menu opens, and goes on drawing the window under it.
    {
        clock_type::time_point idle_at{};
        const auto asked = clock_type::now();
        watch.hook = [&](UINT message, WPARAM wparam) {
            if (message != WM_ENTERIDLE || wparam != MSGF_MENU || idle_at != clock_type::time_point{}) return;
            idle_at = clock_type::now();
            ::EndMenu();
        };
        ::SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(100, 100));
        watch.hook = nullptr;
        ASSERT_NE(clock_type::time_point{}, idle_at) << "the menu ran";
        EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(idle_at - asked).count(), 100);
    }

    // All of it while the source was still opening.
    EXPECT_LT(clock_type::now() - load_start, std::chrono::milliseconds(4500));
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(player.state));
    EXPECT_LT(test_support::time_until([&] { return player.state == player_state::stopped; }, std::chrono::seconds(15)).count(),
              15000);
    EXPECT_FALSE(player.load_failed);
}

// Pressed, clicked or asked for while a Next loads a slow source: each is
// answered at once, and what it asked of the player is done once the load ends.
TEST_F(frame_during_load, what_is_asked_during_a_next_is_answered_at_once_and_done_after_it)
{
    using std::chrono::milliseconds;
    const HWND window = player.main_window.get_handle();
    ASSERT_TRUE(slow_from_the_next_load(0));
    // With sound, so that the graph takes and reports a volume.
    const std::wstring first = media_path(L"long_320x240_25.avi");
    player.add_file(first);
    player.add_file(first);
    player.post_event(player_event::load);
    ASSERT_TRUE(test_support::pump_until([&] { return player.state == player_state::stopped; }, std::chrono::seconds(15)));

    auto timed = [](const std::function<void()>& act) {
        const auto start = clock_type::now();
        act();
        return std::chrono::duration_cast<milliseconds>(clock_type::now() - start);
    };
    auto key = [window](WPARAM code) {
        ::SendMessageW(window, WM_KEYDOWN, code, 1);
        ::SendMessageW(window, WM_KEYUP, code, 0xC0000001);
    };
    auto traced_volume = [](const debug_capture& capture) {
        const std::vector<std::string> lines = capture.lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("volume ", 0) == 0; });
    };
    auto level = [this] {
        utility::scoped_lock hold(player.player_lock);
        return player.volume.applied();
    };
    auto starts_a_line = [](const debug_capture& capture, const std::string& start) {
        const std::vector<std::string> lines = capture.lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    auto subtitles_shown = [this] {
        utility::scoped_lock hold(player.player_lock);
        return player.subtitle_choice.visible();
    };
    auto subtitle_delay = [this] {
        utility::scoped_lock hold(player.player_lock);
        return player.subtitle_choice.delay();
    };
    // The loads begun since the capture began (the Next's began before it).
    auto loads_in = [](const debug_capture& capture) {
        const std::vector<std::string> lines = capture.lines();
        return std::count(lines.begin(), lines.end(), std::string("unsigned __int64 __cdecl tolvik::do_load(void)"));
    };
    const std::wstring other = media_path(L"track_a.avi");  // 20 s: it plays on while checked
    auto plays_other_alone = [&](const debug_capture&) { return plays_alone(other); };
    const std::int32_t zoom = player.zoom_mode;
    test_support::scratch_folder folder(L"tolvik-load-subtitles-");
    const std::wstring subtitles_file = folder.write(L"cues.srt", "1\r\n00:00:01,000 --> 00:00:02,500\r\nA cue\r\n");

    struct action {
        const char* name;
        // Does it, and says how long the window took to answer.
        std::function<milliseconds()> act;
        // What it asked for, once the load is over.
        std::function<bool(const debug_capture&)> done;
    };
    const action actions[] = {
        {"Up", [&] { return timed([&] { key(VK_UP); }); }, traced_volume},
        {"Down", [&] { return timed([&] { key(VK_DOWN); }); },
         [&](const debug_capture& c) { return traced_volume(c) && level() < 0.99f; }},
        {"M", [&] { return timed([&] { key('M'); }); },
         [&](const debug_capture& c) { return traced_volume(c) && level() == 0.0f; }},
        {"the wheel",
         [&] {
             RECT bounds;
             ::GetWindowRect(window, &bounds);
             const LPARAM at = MAKELPARAM((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
             return timed([&] { ::SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), at); });
         },
         [&](const debug_capture& c) { return traced_volume(c) && level() < 0.99f; }},
        {"a drag of the volume marker",
         [&] {
             return timed([&] {
                 for (float marker : {0.8f, 0.5f, 0.25f}) player.set_volume(marker);
             });
         },
         [&](const debug_capture&) { return level() > 0.24f && level() < 0.26f; }},
        {"a click on the position bar", [&] { return timed([&] { player.seek_percent(50.0f); }); },
         [&](const debug_capture&) {
             utility::scoped_try_lock hold(player.player_lock);
             if (!hold.locked) return false;
             const float at = player.playback_percent();
             return at > 40.0f && at < 60.0f;
         }},
        {"the context menu and its filters",
         [&] {
             clock_type::time_point idle_at{};
             watch.hook = [&](UINT message, WPARAM wparam) {
                 if (message != WM_ENTERIDLE || wparam != MSGF_MENU || idle_at != clock_type::time_point{}) return;
                 idle_at = clock_type::now();
                 ::EndMenu();
             };
             const auto asked = clock_type::now();
             ::SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(100, 100));
             watch.hook = nullptr;
             if (idle_at == clock_type::time_point{}) return milliseconds::max();
             return std::chrono::duration_cast<milliseconds>(idle_at - asked);
         },
         nullptr},
        {"a device change",
         [&] {
             player.reset_waiting = true;
             return timed([&] { ::SendMessageW(window, msg_reset_device, 0, 0); });
         },
         [&](const debug_capture&) { return !player.reset_waiting; }},
        {"Next", [&] { return timed([&] { ::SendMessageW(window, WM_COMMAND, ID_NEXT, 0); }); }, nullptr},
        {"Right", [&] { return timed([&] { key(VK_RIGHT); }); },
         [&](const debug_capture& c) { return starts_a_line(c, "seek to "); }},
        // For the medium the load brings, which starts shown and without a delay.
        {"V", [&] { return timed([&] { key('V'); }); },
         [&](const debug_capture& c) { return c.contains_line("Subtitles off") && !subtitles_shown(); }},
        {"Z", [&] { return timed([&] { key('Z'); }); },
         [&](const debug_capture&) { return subtitle_delay() == -subtitles::delay_step; }},
        {"X", [&] { return timed([&] { key('X'); }); },
         [&](const debug_capture&) { return subtitle_delay() == subtitles::delay_step; }},
        {"Period", [&] { return timed([&] { key(VK_OEM_PERIOD); }); }, nullptr},
        {"a zoom", [&] { return timed([&] { ::SendMessageW(window, WM_COMMAND, ID_ZOOM_200, 0); }); },
         [&](const debug_capture&) { return player.zoom_mode == ID_ZOOM_200; }},
        {"a play mode", [&] { return timed([&] { ::SendMessageW(window, WM_COMMAND, ID_MODE_REPEAT_ALL, 0); }); },
         [&](const debug_capture&) { return player.play_mode == ID_MODE_REPEAT_ALL; }},
        {"Close File", [&] { return timed([&] { ::SendMessageW(window, WM_COMMAND, ID_CLOSE_FILE, 0); }); },
         [&](const debug_capture&) { return player.state == player_state::unloaded && player.playlist.empty(); }},
        {"an open", [&] { return timed([&] { player.main_window.open_media_list({other}); }); }, plays_other_alone},
        {"a hand-over from another tolvik",
         [&] {
             const std::wstring block = single_instance::encode({other});
             COPYDATASTRUCT data = {single_instance::media_tag, static_cast<DWORD>(block.size() * sizeof(wchar_t)),
                                    const_cast<wchar_t*>(block.data())};
             // The media are opened from a message the window posts itself.
             return timed([&] {
                 ::SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
                 test_support::handle_waiting_messages(window);
             });
         },
         plays_other_alone},
        // The newest wins: the medium of the first is never loaded.
        {"an open, Close File and another open",
         [&] {
             return timed([&] {
                 player.main_window.open_media_list({first});
                 ::SendMessageW(window, WM_COMMAND, ID_CLOSE_FILE, 0);
                 player.main_window.open_media_list({other});
             });
         },
         [&](const debug_capture& c) { return plays_other_alone(c) && loads_in(c) == 1; }},
        {"a subtitles file", [&] { return timed([&] { player.main_window.open_items({subtitles_file}); }); },
         [&](const debug_capture& c) {
             utility::scoped_try_lock hold(player.player_lock);
             return hold.locked && player.subtitle_choice.path() == subtitles_file && loads_in(c) == 0;
         }},
    };
    for (const action& a : actions) {
        SCOPED_TRACE(a.name);
        // Each starts from the two entries of `first`, stopped.
        if (player.playlist.size() != 2 || *player.playlist.begin() != first) {
            player.open_wait = 0;
            player.unload_all();
            player.add_file(first);
            player.add_file(first);
            player.post_event(player_event::load);
            ASSERT_TRUE(test_support::pump_until([&] { return player.state == player_state::stopped; }, milliseconds(15000)));
        }
        {
            utility::scoped_lock hold(player.player_lock);
            player.volume = controls::volume_setting();
            player.apply_volume();
        }
        ASSERT_TRUE(a_next_waits_in_its_source());
        debug_capture capture;
        const milliseconds answered = a.act();
        EXPECT_LE(answered.count(), 100);
        EXPECT_TRUE(player.load_running()) << "answered while the source was still opening";
        // The rest of the load, and any it asked for, without waiting.
        release_the_load();
        EXPECT_TRUE(test_support::pump_until(
            [&] { return !player.load_ahead() && player.deferred_requests.empty() && (!a.done || a.done(capture)); },
            milliseconds(15000)));
        EXPECT_FALSE(player.load_failed);
        // Back to the modes the actions expect.
        player.play_mode = ID_MODE_NORMAL;
        player.set_zoom_mode(zoom);
        utility::scoped_lock hold(player.player_lock);
        if (!player.subtitle_choice.visible()) player.subtitle_choice.toggle_visible();
    }
    player.unload_all();
}

// An open right after another, whose slow load is queued and may not have
// begun yet, does not wait for that load: the newest open plays after it.
TEST_F(frame_during_load, an_open_right_after_another_does_not_wait_for_its_load)
{
    using std::chrono::milliseconds;
    ASSERT_TRUE(slow_from_the_next_load(5000));
    const std::wstring first = media_path(L"long_320x240_25.avi");
    const std::wstring second = media_path(L"track_a.avi");
    player.main_window.open_media_list({first});
    const auto start = clock_type::now();
    player.main_window.open_media_list({second});
    EXPECT_LE(std::chrono::duration_cast<milliseconds>(clock_type::now() - start).count(), 100);
    EXPECT_EQ(std::vector<std::wstring>{first}, std::vector<std::wstring>(player.playlist.begin(), player.playlist.end()))
        << "the first load goes on";
    release_the_load();
    EXPECT_TRUE(test_support::pump_until([&] { return plays_alone(second); }, milliseconds(15000)));
    player.unload_all();
}

// A medium that ends while an open waits for a load does not move the list
// on: the list is replaced anyway, and a list of media that fail one after
// the other would hold the open back until its end.
TEST_F(frame_during_load, an_ending_while_an_open_waits_loads_nothing_more)
{
    using std::chrono::milliseconds;
    ASSERT_TRUE(slow_from_the_next_load(0));
    const std::wstring first = media_path(L"long_320x240_25.avi");
    const std::wstring other = media_path(L"track_a.avi");
    player.add_file(first);
    player.add_file(first);
    player.post_event(player_event::load);
    player.post_event(player_event::play);
    ASSERT_TRUE(test_support::pump_until([&] { return player.state == player_state::playing; }, milliseconds(15000)));

    ASSERT_TRUE(a_next_waits_in_its_source());
    debug_capture capture;
    player.main_window.open_media_list({other});
    // As the media event thread posts it when the medium the Next loads has played to its end.
    player.post_event(player_event::ending);
    release_the_load();
    EXPECT_TRUE(test_support::pump_until([&] { return plays_alone(other); }, milliseconds(15000)));
    const std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), std::string("unsigned __int64 __cdecl tolvik::do_load(void)")))
        << "the open's load alone";
    player.unload_all();
}

// The program closed while its source opens ends at once, without waiting
// for the load or for the close's time limit.
TEST(closing_during_load, ends_the_program_within_a_second)
{
    const std::wstring event_name = L"tolvik-closing-during-load-" + std::to_wstring(::GetCurrentProcessId());
    const utility::owned_handle entered(::CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
    ASSERT_NE(nullptr, entered.get());
    const test_utility::child_process child(L"\"" +
                                            test_utility::program_path(TOLVIK_CLOSING_DURING_LOAD_PROGRAM) + L"\" \"" +
                                            media_path(L"clip_320x240_50.avi") + L"\" " + event_name);
    ASSERT_TRUE(child.created);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(entered, 30000))
        << "the load began; the program " << (child.wait(0) ? "ended with " + std::to_string(child.exit_code()) : std::string("runs"));
    const auto closed = clock_type::now();
    // The window is closed at once, and a process takes a moment to go.
    ASSERT_TRUE(child.wait(10000));
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - closed).count(), 1000);
    EXPECT_EQ(0u, child.exit_code());
}

} // namespace

namespace {

// The top-level window of the process with the class, or null.
HWND window_of(DWORD process, const wchar_t* class_name)
{
    struct search {
        DWORD process;
        const wchar_t* class_name;
        HWND found;
    } wanted{process, class_name, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            search& s = *reinterpret_cast<search*>(parameter);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (owner != s.process || std::wstring(name) != s.class_name) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

// The count of the program's last whole "presented" line (0 before any):
// the file may be read while a line is being written.
std::uint32_t presented_in(const std::string& out)
{
    const std::string piece = "presented ";
    for (std::size_t at = out.rfind(piece); at != std::string::npos; at = at == 0 ? std::string::npos : out.rfind(piece, at - 1)) {
        const std::size_t end = out.find('\n', at);
        if (end == std::string::npos || end == at + piece.size()) continue;
        return static_cast<std::uint32_t>(std::stoul(out.substr(at + piece.size(), end - at - piece.size())));
    }
    return 0;
}

std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

} // namespace

// The program, whose source takes 5 s to open, driven from this process
// during its first load as the user would drive it: each command is answered
// within 100 ms and a frame is presented after it, and what the commands
// asked of the player is done once the load is over.
TEST(load_in_the_program, answers_each_command_during_the_load_and_carries_it_out_after)
{
    using std::chrono::milliseconds;
    const test_utility::scratch_directory scratch;
    const std::wstring out = scratch.path + L"\\out.txt";
    const std::wstring event_name = L"tolvik-load-in-the-program-" + std::to_wstring(::GetCurrentProcessId());
    const utility::owned_handle entered(::CreateEventW(nullptr, TRUE, FALSE, event_name.c_str()));
    ASSERT_NE(nullptr, entered.get());
    const std::wstring loading = media_path(L"long_320x240_25.avi");
    const std::wstring handed = media_path(L"track_a.avi");
    test_utility::child_options options;
    options.stdout_path = out;
    const test_utility::child_process child(L"\"" + test_utility::program_path(TOLVIK_TRACED_SLOW_PROGRAM) + L"\" \"" +
                                                loading + L"\" " + event_name,
                                            options);
    ASSERT_TRUE(child.created);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(entered, 30000)) << test_utility::read_file(out);
    const auto load_began = clock_type::now();
    const HWND window = window_of(child.process_id, window_class_name);
    ASSERT_NE(nullptr, window);

    auto since = [](clock_type::time_point start) {
        return std::chrono::duration_cast<milliseconds>(clock_type::now() - start);
    };
    // Sent as another process sends it; false when the window did not answer in 5 s.
    auto send = [window](UINT message, WPARAM wparam, LPARAM lparam) {
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, 5000, &result) != 0;
    };
    auto key = [&](WPARAM code) { return send(WM_KEYDOWN, code, 1) && send(WM_KEYUP, code, 0xC0000001); };
    auto command = [&](WPARAM id) { return send(WM_COMMAND, id, 0); };
    // The dialogue comes up, takes the text and is accepted.
    auto open_url = [&](const std::wstring& text) {
        ::PostMessageW(window, WM_COMMAND, ID_OPEN_URL, 0);
        HWND dialog = nullptr;
        const auto asked = clock_type::now();
        // Made, and shown once its controls are.
        auto shown = [&] { return dialog != nullptr && ::IsWindowVisible(dialog) && ::GetDlgItem(dialog, IDC_URL_COMBO); };
        while (!shown() && since(asked) < milliseconds(5000)) {
            dialog = window_of(child.process_id, open_url_dialogue_class);
            if (!shown()) ::Sleep(1);
        }
        EXPECT_LE(since(asked).count(), 100) << "the dialogue came up";
        if (dialog == nullptr) return false;
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutW(::GetDlgItem(dialog, IDC_URL_COMBO), WM_SETTEXT, 0,
                                     reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 5000, &result) != 0 &&
               ::SendMessageTimeoutW(dialog, WM_COMMAND, IDOK, 0, SMTO_NORMAL, 5000, &result) != 0;
    };
    const std::wstring block = single_instance::encode({handed});
    COPYDATASTRUCT handed_over = {single_instance::media_tag, static_cast<DWORD>(block.size() * sizeof(wchar_t)),
                                  const_cast<wchar_t*>(block.data())};

    struct row {
        const char* name;
        std::function<bool()> act;  // false when the window did not take it
    };
    const row rows[] = {
        {"nothing", [] { return true; }},
        {"V", [&] { return key('V'); }},
        {"Z", [&] { return key('Z'); }},
        {"X", [&] { return key('X'); }},
        {"Right", [&] { return key(VK_RIGHT); }},
        {"Up", [&] { return key(VK_UP); }},
        {"Period", [&] { return key(VK_OEM_PERIOD); }},
        {"Zoom 200 %", [&] { return command(ID_ZOOM_200); }},
        {"a play mode", [&] { return command(ID_MODE_NORMAL); }},
        // Each of these replaces the one before; only the hand-over is carried out.
        {"Open URL", [&] { return open_url(loading); }},
        {"Close File", [&] { return command(ID_CLOSE_FILE); }},
        {"a hand-over from another tolvik",
         [&] { return send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&handed_over)); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto start = clock_type::now();
        EXPECT_TRUE(r.act());
        EXPECT_LE(since(start).count(), 100);
        // What it posted to the window is handled too: the window, uncovered, is drawn again.
        const std::uint32_t before = presented_in(test_utility::read_file(out));
        const auto uncovered = clock_type::now();
        ::InvalidateRect(window, nullptr, FALSE);
        while (presented_in(test_utility::read_file(out)) == before && since(uncovered) < milliseconds(5000)) ::Sleep(1);
        EXPECT_LE(since(uncovered).count(), 100) << "a frame presented";
    }
    // All of it while the source was still opening.
    EXPECT_LT(since(load_began).count(), 4500);
    EXPECT_EQ(std::string::npos, test_utility::read_file(out).find("new state: stopped"));

    // After the load: the keys' changes and the hand-over's medium, which
    // plays. Under Wine the trace's wide text reaches the output in the ANSI
    // code page, where Z's minus sign is a hyphen.
    const std::string subtitle_delay = "Subtitle delay ";
    const std::string earlier = subtitle_delay + (test_utility::running_under_wine() ? "-" : "\xE2\x88\x92") + "0.1 s";
    for (const std::string& line :
         {std::string("Cannot seek"), std::string("Subtitles off"), earlier, subtitle_delay + "0.0 s"})
        EXPECT_TRUE(test_utility::wait_for_text(out, line + "\n", 20000, &child)) << line << test_utility::read_file(out);
    const std::string load_line = "unsigned __int64 __cdecl tolvik::do_load(void)\n";
    auto handed_plays = [&] {
        const std::string text = test_utility::read_file(out);
        const std::size_t second = text.find(load_line, text.find(load_line) + 1);
        return second != std::string::npos && text.find("new state: playing", second) != std::string::npos;
    };
    const auto waited = clock_type::now();
    while (!handed_plays() && !child.wait(0) && since(waited) < milliseconds(20000)) ::Sleep(10);
    EXPECT_TRUE(handed_plays()) << test_utility::read_file(out);
    EXPECT_EQ(2u, count_of(test_utility::read_file(out), load_line)) << "the replaced opens loaded nothing";
    wchar_t title[MAX_PATH] = {};
    ::GetWindowTextW(window, title, MAX_PATH);
    EXPECT_EQ(std::wstring(L"track_a.avi"), title);

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(child.wait(10000));
    EXPECT_EQ(0u, child.exit_code());
}
