/*
 * Opens media through the main window, by direct calls and through its dialogues, and checks the
 * window text, the playlist and the trace lines that show which events were sent or posted, and in
 * what order. Loading runs on the player's message thread, so a test waits for a state, or sends
 * one more event through the queue, before it reads what depends on that thread. Dialogues are
 * modal and block the call that opens them, so a timer on the same thread answers them from
 * inside. The reading of the file dialogue's result buffer is tested alone, on hand-made buffers.
 */
#include "shell/player_window_fixture.h"

#include "resource.h"
#include "shell/chosen_files.h"
#include "support/debug_capture.h"
#include "support/test_media.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <dlgs.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using shell_test::loading_window_test;
using shell_test::player_window_test;

// The buffer is one longer than the reported length for the terminating null. The final size is
// the count really copied, as the reported length may be too large; a window without text gives an
// empty string.
std::wstring text_of(HWND h)
{
    const int length = ::GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(::GetWindowTextW(h, &text[0], length + 1));
    return text;
}

std::vector<std::wstring> playlist_of(const tolvik& player)
{
    return std::vector<std::wstring>(player.playlist.begin(), player.playlist.end());
}

// Where the pieces of one trace line were written, in order, from `from`
// on: the message thread may write its own lines at the same time, and
// the two threads' pieces can then interleave within a line.
size_t find_pieces(const std::string& text, std::initializer_list<const char*> pieces, size_t from = 0)
{
    size_t at = from, start = std::string::npos;
    for (const char* piece : pieces) {
        // Each search starts where the previous piece ended, so the order must hold while foreign
        // text may lie between. In "posting Xplay (403)" the pieces "posting ", "play", " (",
        // "403" and ")" are found at 0, 9, 13, 15 and 18, and the result is 0.
        at = text.find(piece, at);
        if (at == std::string::npos) return std::string::npos;
        if (start == std::string::npos) start = at;
        at += strlen(piece);
    }
    return start;
}

std::string joined(const test_support::debug_capture& capture)
{
    std::string all;
    for (const std::string& text : capture.texts()) all += text;
    return all;
}

// Waits until the message thread has dealt with everything queued so far:
// the queue is first in, first out, and a refused event changes nothing.
void settle(tolvik& player)
{
    player.send_event(player_event::rwnd);
}

// Each case has a harness of its own and so starts with nothing loaded. That is why neither stop
// nor unload may show up in the trace, while load and then play are posted in each case, playable
// or not.
TEST(open_media, with_nothing_loaded_sends_nothing_and_makes_the_media_the_playlist)
{
    // 23 + 40000 + 9 = 40032 characters, more than the 32767 that the longest Windows path can
    // have, so a fixed path buffer on the way would cut it or fail.
    const std::wstring long_url = L"http://example.invalid/" + std::wstring(40000, L'x') + L"/clip.avi";
    const std::wstring first = test_support::media_path(L"clip_320x240_50.avi");
    const std::wstring second = test_support::media_path(L"clip_640x480_25.avi");
    struct open_case {
        const char* name;
        std::vector<std::wstring> media;
        // What follows the last slash or backslash, or the whole text if there is none; a URL
        // keeps its query, as in clip.wmv?session=1.
        std::wstring window_text;  // the first entry's
        bool plays;                // the first entry, once loaded
    };
    const open_case cases[] = {
        {"a local path", {L"Z:\\nowhere\\some folder\\clip one.avi"}, L"clip one.avi", false},
        {"a bare file name", {L"clip.avi"}, L"clip.avi", false},
        {"a URL", {L"http://example.invalid/media/clip.wmv?session=1"}, L"clip.wmv?session=1", false},
        {"a URL longer than any path buffer", {long_url}, L"clip.avi", false},
        {"two media", {first, second}, L"clip_320x240_50.avi", true},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::player_harness harness(test_support::player_harness::with_device);
        tolvik& player = harness.player();
        test_support::debug_capture capture;

        player.main_window.open_media_list(c.media);
        EXPECT_EQ(c.window_text, text_of(player.main_window.handle));
        EXPECT_EQ(L"<(@) tolvik (@)>", player.main_window.title) << "the title member stays";
        EXPECT_EQ(c.media, playlist_of(player)) << "the texts reach the playlist unchanged";

        const std::vector<std::string> lines = capture.lines();
        // Nothing else writes before "load" is queued.
        EXPECT_NE(-1, test_support::find_line(lines, "posting load (400)"));
        const std::string all = joined(capture);
        // Searching on from here proves that play is posted behind load. Without a load line this
        // is npos, and the search then fails too.
        const size_t load = all.find("posting load (400)");
        EXPECT_NE(std::string::npos, find_pieces(all, {"posting ", "play", " (", "403", ")"}, load));
        EXPECT_EQ(-1, test_support::find_line(lines, "sending stop (401)"));
        EXPECT_EQ(-1, test_support::find_line(lines, "sending unload (404)"));
        if (c.plays) {
            ASSERT_TRUE(harness.wait_for_state(player_state::playing));
            EXPECT_TRUE(*player.playlist_position == c.media.front());
        }
        // Lets the queued load and play finish before the capture and the harness go out of scope.
        settle(player);
    }
}

// The cases share one player, so each must leave it unloaded for the next. Positions in the trace
// give the order: stop sent and done, unload sent and done, and only then load posted.
TEST_F(loading_window_test, opening_over_a_loaded_medium_stops_it_unless_stopped_and_unloads_it_first)
{
    const std::wstring loaded = test_support::media_path(L"clip_640x480_25.avi");
    const std::wstring next = test_support::media_path(L"clip_320x240_50.avi");
    struct loaded_case {
        player_state state;
        std::vector<std::wstring> media;
        bool stop_sent;
    };
    const loaded_case cases[] = {
        {player_state::stopped, {next}, false},
        {player_state::playing, {next}, true},
        {player_state::playing, {next, loaded}, true},
    };
    for (const loaded_case& c : cases) {
        SCOPED_TRACE(state_name(c.state) + std::string(", ") + std::to_string(c.media.size()) + " media");
        ASSERT_TRUE(harness.load(loaded));
        if (c.state == player_state::playing) {
            player.post_event(player_event::play);
            ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        }

        // Started after the set-up, whose own load line would otherwise be found first.
        test_support::debug_capture capture;
        main.open_media_list(c.media);
        const std::vector<std::string> lines = capture.lines();
        const int sending_stop = test_support::find_line(lines, "sending stop (401)");
        const int sent_stop = test_support::find_line(lines, "sent stop (401)");
        const int sending_unload = test_support::find_line(lines, "sending unload (404)");
        const int sent_unload = test_support::find_line(lines, "sent unload (404)");
        const int load = test_support::find_line(lines, "posting load (400)");
        EXPECT_EQ(c.stop_sent, sending_stop != -1);
        if (c.stop_sent) {
            EXPECT_LT(sending_stop, sent_stop);
            EXPECT_LT(sent_stop, sending_unload);
        }
        // An absent line counts as -1 and would pass as the smaller side of EXPECT_LT. With this
        // one known to be there, the two comparisons below also prove that the later lines exist.
        ASSERT_NE(-1, sending_unload);
        EXPECT_LT(sending_unload, sent_unload);
        EXPECT_LT(sent_unload, load) << "the old medium is gone before the new one is queued";
        EXPECT_EQ(c.media, playlist_of(player));
        EXPECT_EQ(L"clip_320x240_50.avi", text_of(handle));
        // The new list's first entry replaces the old medium and plays.
        ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        EXPECT_TRUE(*player.playlist_position == next);
        player.unload_all();
    }
}

// Closing happens on this thread while the message thread may still be loading. DestroyWindow must
// come back only once that load has been undone, or a medium would stay loaded with no window
// left.
TEST_F(loading_window_test, closing_right_after_opening_waits_for_the_load_and_undoes_it)
{
    test_support::debug_capture capture;
    main.open_media(test_support::media_path(L"clip_640x480_25.avi"));
    // The load is still queued or running: the state may read unloaded.
    ASSERT_TRUE(::DestroyWindow(handle));
    EXPECT_TRUE(player.state == player_state::unloaded) << state_name(player.state);
    EXPECT_TRUE(player.playlist.empty());
    const std::vector<std::string> lines = capture.lines();
    EXPECT_NE(-1, test_support::find_line(lines, "sent unload (404)"));
    // The quit message is taken off the queue, since one left behind would end the next message
    // loop that this thread runs.
    MSG message;
    EXPECT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(loading_window_test, a_second_open_while_the_first_still_loads_plays_the_second)
{
    const std::wstring first = test_support::media_path(L"clip_640x480_25.avi");
    const std::wstring second = test_support::media_path(L"clip_320x240_50.avi");
    main.open_media(first);
    // The first load is queued or running: the state may still read
    // unloaded. The second open does not wait for it; the window names the
    // second medium at once, which replaces the first once its load has ended.
    main.open_media(second);
    EXPECT_EQ(L"clip_320x240_50.avi", text_of(handle));
    // Both parts of the condition are needed: the first medium may itself reach playing for a
    // moment, and the second may be in the playlist before it plays.
    ASSERT_TRUE(test_support::pump_until(
        [&] {
            return player.state == player_state::playing && playlist_of(player) == std::vector<std::wstring>{second};
        },
        std::chrono::seconds(15)));
    // An event left over from the first open could still change the state, so the queue is emptied
    // before the same facts are checked again.
    settle(player);
    EXPECT_EQ(player_state::playing, static_cast<player_state>(player.state));
    EXPECT_EQ(std::vector<std::wstring>{second}, playlist_of(player));
    EXPECT_EQ(L"clip_320x240_50.avi", text_of(handle));
    // The graph holds the second medium.
    EXPECT_EQ(320, player.video_size.width);
    EXPECT_EQ(240, player.video_size.height);
    player.unload_all();
}

// Several threads are brought into one order: the holder takes the player lock, the message thread
// blocks in the play, this thread's open sends its unload behind it, and the releaser then lets
// the lock go. The play so completes after the open began with the state still reading stopped,
// and the second medium must play all the same.
TEST_F(loading_window_test, an_open_while_a_play_still_waits_in_the_queue_plays_the_new_medium)
{
    const std::wstring first = test_support::media_path(L"clip_640x480_25.avi");
    const std::wstring second = test_support::media_path(L"clip_320x240_50.avi");
    main.open_media(first);
    // The open has queued a load and a play; both must be done before the stop, or the play would
    // start the medium again.
    settle(player);
    player.send_event(player_event::stop);
    ASSERT_EQ(player_state::stopped, static_cast<player_state>(player.state));

    // Another thread holds the player lock, so a play waits inside its
    // handler while the state still reads stopped; the lock goes once the
    // open has queued its unload behind that play.
    test_support::debug_capture capture;
    HANDLE held = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    utility::scope_guard close_held(::CloseHandle, held);
    utility::scope_guard close_release(::CloseHandle, release);
    // The wait has a limit, so that the lock is given up even if the release never comes.
    std::thread holder([&] {
        utility::scoped_lock hold(player.player_lock);
        ::SetEvent(held);
        ::WaitForSingleObject(release, 15000);
    });
    // This thread cannot signal the release itself, because at that moment it is inside
    // open_media, waiting for the unload. The trace line tells the helper that the unload is on
    // its way.
    std::thread releaser([&] {
        capture.wait_for_line("sending unload (404)", std::chrono::seconds(15));
        ::SetEvent(release);
    });
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(held, 15000));
    player.post_event(player_event::play);
    // The line shows that the message thread has taken up the play and read the state as stopped.
    // The result is kept until both threads have been joined, since a failed ASSERT returns and a
    // std::thread destroyed unjoined ends the program.
    const bool play_taken = capture.wait_for_line("current state: stopped", std::chrono::seconds(15));
    main.open_media(second);
    holder.join();
    releaser.join();
    ASSERT_TRUE(play_taken);

    settle(player);
    EXPECT_EQ(player_state::playing, static_cast<player_state>(player.state)) << state_name(player.state);
    EXPECT_EQ(std::vector<std::wstring>{second}, playlist_of(player));
    EXPECT_EQ(320, player.video_size.width);
    player.unload_all();
}

TEST_F(player_window_test, closing_with_nothing_opened_sends_nothing)
{
    test_support::debug_capture capture;
    ASSERT_TRUE(::DestroyWindow(handle));
    EXPECT_EQ(-1, test_support::find_line(capture.lines(), "sending stop (401)"));
    EXPECT_EQ(-1, test_support::find_line(capture.lines(), "sending unload (404)"));
}

// Drives the dialogs that a command opens, from inside their modal loops:
// a thread timer looks for each expected dialog in turn and acts on it once.
struct dialog_step {
    // A null name or caption matches any window. With both null the step would act on the first
    // visible window of this thread that it meets.
    const wchar_t* class_name;  // or null
    const wchar_t* caption;     // or null
    std::function<void(HWND)> act;
};

// The timer belongs to the thread and not to a window, so a dialogue's modal loop dispatches its
// messages to tick, which walks the thread's windows with visit. Both callbacks are static and
// find their script through `current`, so two scripts must not exist at the same time.
class dialog_script {
public:
    explicit dialog_script(std::vector<dialog_step> s) : steps(std::move(s))
    {
        current = this;
        // For a timer without a window the system picks the identifier, and KillTimer needs the
        // returned one.
        timer = ::SetTimer(nullptr, 0, 30, &dialog_script::tick);
    }
    ~dialog_script()
    {
        ::KillTimer(nullptr, timer);
        current = nullptr;
    }
    size_t done = 0;
    std::vector<std::wstring> seen;  // class or caption of each dialog acted on

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        // A timer message already queued survives KillTimer, so a tick can come when no script
        // exists. After the last step further dialogues are left alone.
        if (current == nullptr || current->done >= current->steps.size()) return;
        ::EnumThreadWindows(::GetCurrentThreadId(), &dialog_script::visit, 0);
    }
    static BOOL CALLBACK visit(HWND w, LPARAM)
    {
        dialog_script& s = *current;
        // A dialogue just acted on may stay visible until it handles the posted button press.
        // Skipping it keeps a following step with the same caption from acting on it again.
        if (!::IsWindowVisible(w) || w == s.last) return TRUE;
        const dialog_step& step = s.steps[s.done];
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        if (step.class_name != nullptr && _wcsicmp(name, step.class_name) != 0) return TRUE;
        if (step.caption != nullptr && text_of(w) != step.caption) return TRUE;
        // The bookkeeping comes before act, because act may open another dialogue and run its
        // loop, in which tick enters here again. That inner call must already see the next step
        // and the window to skip.
        s.last = w;
        s.seen.push_back(step.class_name != nullptr ? name : text_of(w));
        ++s.done;
        step.act(w);
        return FALSE;
    }

    static dialog_script* current;
    std::vector<dialog_step> steps;
    UINT_PTR timer = 0;
    HWND last = nullptr;
};
dialog_script* dialog_script::current = nullptr;

const wchar_t file_dialog_caption[] = L"Select a video file to play...";

// Delivers what a click on the button delivers: identifier and notification code in one parameter,
// the control's handle in the other. It is posted, so the caller returns before the dialogue acts
// and closes.
void press_button(HWND dialog, int id)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void type_url(HWND dialog, const std::wstring& text)
{
    ::SetWindowTextW(::GetDlgItem(dialog, IDC_URL_COMBO), text.c_str());
}

// The file name field of the open-file dialogue.
void type_file_name(HWND dialog, const std::wstring& path)
{
    // The name field is an edit control or a combo box, depending on the form of the dialogue, so
    // both identifiers are tried.
    HWND field = ::GetDlgItem(dialog, edt1);
    if (field == nullptr) field = ::GetDlgItem(dialog, cmb13);
    ::SetWindowTextW(field, path.c_str());
}

std::vector<std::wstring> filter_names(HWND dialog)
{
    std::vector<std::wstring> names;
    HWND types = ::GetDlgItem(dialog, cmb1);
    const LRESULT count = ::SendMessageW(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = ::SendMessageW(types, CB_GETLBTEXTLEN, i, 0);
        // One extra character for the terminating null, which CB_GETLBTEXTLEN does not count.
        std::wstring name(static_cast<size_t>(length) + 1, L'\0');
        name.resize(::SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&name[0])));
        names.push_back(name);
    }
    return names;
}

// A path of ASCII characters as bytes (the test media's are).
std::string narrow_path(const std::wstring& path)
{
    std::string bytes;
    // The cast keeps the low byte alone: U+0141 would turn into 0x41, the letter A.
    for (const wchar_t c : path) bytes += static_cast<char>(c);
    return bytes;
}

// A file of the test's own that the file dialogue can accept.
class scratch_file {
public:
    // Creates the file empty. The object must not be copied, as each copy would delete the file
    // when it ends.
    explicit scratch_file(const wchar_t* suffix = L"", const wchar_t* extension = L".avi")
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // The process identifier keeps tests running side by side apart, the suffix the files of
        // one test: in process 1234 the suffix -second gives tolvik-open-1234-second.avi.
        path = std::wstring(temp) + L"tolvik-open-" + std::to_wstring(::GetCurrentProcessId()) + suffix + extension;
        ::CloseHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    ~scratch_file() { ::DeleteFileW(path.c_str()); }
    std::wstring path;
};

TEST_F(loading_window_test, the_open_url_dialogue_result_decides_what_opens)
{
    const std::wstring typed = test_support::media_path(L"clip_640x480_25.avi");
    const std::wstring chosen = test_support::media_path(L"clip_320x240_50.avi");
    // Stands as a second step in cases that expect one dialogue. Should the file dialogue open
    // after all, it is closed and counted, so the test fails with 2 instead of 1 and does not hang
    // in a modal loop.
    const dialog_step cancel_file = {nullptr, file_dialog_caption, [](HWND h) { press_button(h, IDCANCEL); }};
    scratch_file list(L"-list", L".m3u");
    {
        const std::string text = narrow_path(chosen) + "\r\n" + narrow_path(typed) + "\r\n";
        HANDLE h = ::CreateFileW(list.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        ::CloseHandle(h);
    }
    struct url_case {
        const char* name;
        std::vector<dialog_step> steps;
        size_t dialogs;
        std::vector<std::wstring> playlist;
        std::wstring window_text;
    };
    const url_case cases[] = {
        {"OK with a typed path",
         {{L"LoadURLDialogue", nullptr, [&](HWND h) { type_url(h, typed); press_button(h, IDOK); }}},
         1,
         {typed},
         L"clip_640x480_25.avi"},
        {"OK with nothing typed", {{L"LoadURLDialogue", nullptr, [](HWND h) { press_button(h, IDOK); }}}, 1, {}, L""},
        {"Cancel",
         {{L"LoadURLDialogue", nullptr, [&](HWND h) { type_url(h, typed); press_button(h, IDCANCEL); }}, cancel_file},
         1,
         {},
         L""},
        {"the close box",
         {{L"LoadURLDialogue", nullptr, [](HWND h) { ::PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }}, cancel_file},
         1,
         {},
         L""},
        {"Browse..., then the file dialogue cancelled",
         {{L"LoadURLDialogue", nullptr, [&](HWND h) { type_url(h, typed); press_button(h, IDC_BROWSE); }}, cancel_file},
         2,
         {},
         L""},
        {"Browse..., then a file chosen",
         {{L"LoadURLDialogue", nullptr, [](HWND h) { press_button(h, IDC_BROWSE); }},
          {nullptr, file_dialog_caption, [&](HWND h) { type_file_name(h, chosen); press_button(h, IDOK); }}},
         2,
         {chosen},
         L"clip_320x240_50.avi"},
        // What the file dialogue gives is read as a drop would be; a name
        // typed into Open URL is opened as typed, a playlist file's too.
        {"Browse..., then a playlist file chosen",
         {{L"LoadURLDialogue", nullptr, [](HWND h) { press_button(h, IDC_BROWSE); }},
          {nullptr, file_dialog_caption, [&](HWND h) { type_file_name(h, list.path); press_button(h, IDOK); }}},
         2,
         {chosen, typed},
         L"clip_320x240_50.avi"},
        {"OK with a playlist file's path",
         {{L"LoadURLDialogue", nullptr, [&](HWND h) { type_url(h, list.path); press_button(h, IDOK); }}},
         1,
         {list.path},
         list.path.substr(list.path.rfind(L'\\') + 1)},
    };
    for (const url_case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetWindowTextW(handle, L"");
        {
            // The script must exist before the command: SendMessageW comes back only after the
            // dialogues have closed, and the script ends with this block.
            dialog_script script(c.steps);
            ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(ID_OPEN_URL, 0), 0);
            EXPECT_EQ(c.dialogs, script.done) << "a dialogue too many or too few";
        }
        EXPECT_EQ(c.playlist, playlist_of(player));
        // The text was cleared before the command, so an empty one shows that nothing was opened.
        EXPECT_EQ(c.window_text, text_of(handle));
        player.unload_all();
    }
}

TEST_F(player_window_test, the_file_dialogue_offers_the_video_filter_and_returns_the_chosen_file)
{
    scratch_file file;
    std::wstring caption;
    std::vector<std::wstring> filters;
    std::vector<std::wstring> chosen;
    {
        dialog_script script({{nullptr, file_dialog_caption, [&](HWND h) {
                                   // The controls can be read only while the dialogue is open, so
                                   // caption and filters are copied here for the checks below.
                                   caption = text_of(h);
                                   filters = filter_names(h);
                                   type_file_name(h, file.path);
                                   press_button(h, IDOK);
                               }}});
        chosen = main.ask_for_files();
        EXPECT_EQ(1u, script.done);
    }
    EXPECT_EQ(file_dialog_caption, caption);
    const std::vector<std::wstring> expected = {L"Video Files (.asf, .avi, .mpg, .mpeg, .vob, .qt, .wmv, .mp4)",
                                                L"All Files (*.*)"};
    EXPECT_EQ(expected, filters);
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(0, _wcsicmp(file.path.c_str(), chosen.front().c_str())) << testing::PrintToString(chosen);

    {
        dialog_script script({{nullptr, file_dialog_caption, [](HWND h) { press_button(h, IDCANCEL); }}});
        EXPECT_TRUE(main.ask_for_files().empty());
        EXPECT_EQ(1u, script.done);
    }
}

// Several names typed in quotes, as the dialogue's own list would give
// them when several files are selected there.
TEST_F(player_window_test, the_file_dialogue_returns_several_files_in_the_order_given)
{
    scratch_file first, second(L"-second");
    const std::wstring folder = first.path.substr(0, first.path.rfind(L'\\'));
    const std::wstring first_name = first.path.substr(folder.size() + 1);
    const std::wstring second_name = second.path.substr(folder.size() + 1);
    struct choice_case {
        const char* name;
        std::wstring typed;
        std::vector<std::wstring> expected;
    };
    // The second file is typed first, so a result put in the order of creation would fail.
    const choice_case cases[] = {
        // (Wine's dialogue refuses full paths in quotes: "File not found".)
        {"names in the dialogue's folder",
         L"\"" + second_name + L"\" \"" + first_name + L"\"",
         {second.path, first.path}},
        {"one name", L"\"" + first_name + L"\"", {first.path}},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialogue leaves the working directory where it chose from.
        const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
        // The size query counts the terminating null and the second call does not, so the resize
        // drops it.
        std::wstring before(needed, L'\0');
        before.resize(::GetCurrentDirectoryW(needed, &before[0]));
        std::vector<std::wstring> chosen;
        std::wstring complaint;
        {
            // A refused name brings a message box of the same caption; it
            // and then the dialogue are closed, so that the test ends.
            dialog_script script({{nullptr, file_dialog_caption,
                                   [&](HWND h) {
                                       // It starts where this program's last dialogue chose a
                                       // file (a value of the prefix, which the tests running
                                       // beside this one share), else in the working directory:
                                       // a folder typed and opened goes into it.
                                       type_file_name(h, folder);
                                       ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                                      reinterpret_cast<LPARAM>(::GetDlgItem(h, IDOK)));
                                       // The command above was sent and not posted, so the folder
                                       // has been entered before the names replace it in the
                                       // field.
                                       type_file_name(h, c.typed);
                                       press_button(h, IDOK);
                                   }},
                                  {nullptr, file_dialog_caption,
                                   [&](HWND h) {
                                       complaint = text_of(::GetDlgItem(h, 0xffff));
                                       press_button(h, IDOK);
                                   }},
                                  {nullptr, file_dialog_caption, [](HWND h) { press_button(h, IDCANCEL); }}});
            chosen = main.ask_for_files();
            // One step done means that no refusal box and no second dialogue followed.
            EXPECT_EQ(1u, script.done) << testing::PrintToString(complaint);
        }
        ::SetCurrentDirectoryW(before.c_str());
        ASSERT_EQ(c.expected.size(), chosen.size()) << testing::PrintToString(chosen);
        for (size_t i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(0, _wcsicmp(c.expected[i].c_str(), chosen[i].c_str())) << testing::PrintToString(chosen);
    }
}

// One text is a full path. With more, the first is the folder and the rest are names in it; an
// empty text ends the list. A folder that already ends in a backslash gets no second one, and a
// name with a path of its own is taken as it is.
TEST(chosen_files, reads_one_path_or_a_folder_and_names)
{
    struct buffer_case {
        const char* name;
        std::wstring buffer;  // as the dialogue leaves it, with the final empty text
        std::vector<std::wstring> expected;
    };
    using namespace std::string_literals;
    // The s suffix keeps the embedded nulls; a plain literal would end at the first one.
    const buffer_case cases[] = {
        {"one file", L"Z:\\m\\a.avi\0\0"s, {L"Z:\\m\\a.avi"}},
        {"two in a folder", L"Z:\\m\0b.avi\0a.avi\0\0"s, {L"Z:\\m\\b.avi", L"Z:\\m\\a.avi"}},
        {"two at a drive's root", L"Z:\\\0b.avi\0a.avi\0\0"s, {L"Z:\\b.avi", L"Z:\\a.avi"}},
        {"a name with its own path", L"Z:\\m\0C:\\x\\b.avi\0a.avi\0\0"s, {L"C:\\x\\b.avi", L"Z:\\m\\a.avi"}},
        {"nothing", L"\0\0"s, {}},
        {"no final empty text within the size", L"Z:\\m\0a.avi"s, {L"Z:\\m\\a.avi"}},
    };
    for (const buffer_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size bounds the reading, so a buffer without the final empty text must still give
        // its last name.
        EXPECT_EQ(c.expected, chosen_files(c.buffer.data(), c.buffer.size()));
    }
}

TEST_F(player_window_test, ctrl_u_opens_the_url_dialogue_although_its_menu_item_is_greyed)
{
    HMENU popup = ::GetSubMenu(main.context_menu, 0);
    main.prepare_context_menu(popup);
    EXPECT_TRUE(::GetMenuState(popup, ID_OPEN_URL, MF_BYCOMMAND) & MF_GRAYED);

    BYTE keys[256] = {};
    // TranslateAcceleratorW asks the thread's key state whether Ctrl is down, and the high bit
    // 0x80 says so. The message itself carries only the U.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    ::SetKeyboardState(keys);
    MSG key = {};
    key.hwnd = handle;
    key.message = WM_KEYDOWN;
    key.wParam = 'U';
    key.lParam = 1;
    // Needed before the translation, which sends the command and so returns only once the dialogue
    // has closed.
    dialog_script script({{L"LoadURLDialogue", nullptr, [](HWND h) { press_button(h, IDCANCEL); }}});
    EXPECT_NE(0, ::TranslateAcceleratorW(handle, main.accelerators, &key));
    BYTE none[256] = {};
    ::SetKeyboardState(none);
    EXPECT_EQ(1u, script.done);
    EXPECT_TRUE(player.playlist.empty());
}

} // namespace
