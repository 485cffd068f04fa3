/*
 * Checks how media names get from a player started second to the one already running: packed into
 * a block, sent with WM_COPYDATA and unpacked by the receiver. The first tests need no window.
 * hand_over_test then holds a claim on the test's thread, runs hand_over on another and answers it
 * from a plain window, whose procedure records into static members that the tests reset. Last, a
 * block is sent to the real player window.
 */
#include "shell/single_instance.h"

#include "shell/player_window_fixture.h"
#include "shell/shell_messages.h"
#include "support/debug_capture.h"
#include "support/message_pump.h"
#include "support/test_media.h"
#include "utility/owned_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Makes a short ASCII label for failure messages. Each UTF-16 unit outside ASCII becomes one '?',
// so a surrogate pair gives two; a text longer than 80 characters is cut there and ends in "...".
std::string narrow(const std::wstring& text)
{
    std::string result;
    for (wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
    return result.size() > 80 ? result.substr(0, 80) + "..." : result;
}

// Names the shell may give: blanks, quotes (a URL may carry them), letters
// outside ASCII, beyond MAX_PATH, beyond the 32,767 of a command line.
const std::vector<std::wstring> awkward_names = {
    L"C:\\clips\\plain.avi",
    L"Z:\\my clips\\  two  blanks .avi",
    L"http://example.invalid/a \"quoted\" name.mp4",
    L"Z:\\vid\u00e9o\\\u6620\u753b \u0444\u0438\u043b\u044c\u043c \U0001F3AC.mkv",
    L"\\\\?\\Z:\\" + std::wstring(400, L'd') + L"\\deep clip.avi",
    L"Z:\\" + std::wstring(40000, L'x') + L".avi",
    L"Z:\\100% %1 \"%1\".avi",
};

TEST(single_instance, a_block_gives_back_the_names_it_was_made_of)
{
    // The list with the same name twice makes sure that repeated names are neither merged nor
    // dropped.
    const std::vector<std::vector<std::wstring>> lists = {
        {L"Z:\\a.avi"},
        {L"Z:\\a.avi", L"Z:\\a.avi"},
        awkward_names,
    };
    for (const std::vector<std::wstring>& list : lists) {
        SCOPED_TRACE(narrow(list.front()));
        const std::wstring block = single_instance::encode(list);
        std::vector<std::wstring> names;
        // The size is in bytes, as WM_COPYDATA carries it, and comes from size(): the block has
        // nulls inside, so a string length function would stop after the first name.
        ASSERT_TRUE(single_instance::decode(block.data(), block.size() * sizeof(wchar_t), names));
        EXPECT_EQ(list, names);
    }
}

TEST(single_instance, what_is_not_a_block_gives_no_names)
{
    const std::wstring good = single_instance::encode({L"Z:\\a.avi", L"Z:\\b.avi"});
    const size_t good_bytes = good.size() * sizeof(wchar_t);
    // Put together from pieces because a literal converted to a wstring would end at its first
    // null. The two nulls in a row stand for a name of no length between two good ones.
    const std::wstring empty_name = std::wstring(L"Z:\\a.avi") + L'\0' + L'\0' + L"Z:\\b.avi" + L'\0';
    struct bad_case {
        const char* name;
        const void* data;
        size_t bytes;
    };
    const bad_case cases[] = {
        {"no data", nullptr, 8},
        {"no bytes", good.data(), 0},
        {"an odd size", good.data(), good_bytes - 1},
        {"no null at the end", good.data(), good_bytes - sizeof(wchar_t)},
        {"an empty name", empty_name.data(), empty_name.size() * sizeof(wchar_t)},
        {"a null alone", L"", sizeof(wchar_t)},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts filled so that the check below proves a failed decode empties it, rather
        // than leaving old names for a caller to play.
        std::vector<std::wstring> names = {L"left over"};
        EXPECT_FALSE(single_instance::decode(c.data, c.bytes, names));
        EXPECT_TRUE(names.empty());
    }

    // The right bytes under another tag are someone else's message.
    COPYDATASTRUCT data{single_instance::media_tag + 1, static_cast<DWORD>(good_bytes), const_cast<wchar_t*>(good.data())};
    std::vector<std::wstring> names;
    EXPECT_FALSE(single_instance::received_media(&data, names));
    // Only the tag changes between the two calls, so it alone makes the difference between refused
    // and accepted.
    data.dwData = single_instance::media_tag;
    EXPECT_TRUE(single_instance::received_media(&data, names));
    EXPECT_EQ((std::vector<std::wstring>{L"Z:\\a.avi", L"Z:\\b.avi"}), names);
}

// A window of a class of its own that takes (or refuses) handed-over media,
// and a mutex name of the test's own, so that no player is involved.
class hand_over_test : public testing::Test {
protected:
    // The process id keeps test runs side by side apart, and the serial gives each test a mutex of
    // its own. The class name has no serial, as the destructor unregisters the class before the
    // next test registers it again.
    hand_over_test()
        : mutex_name(L"Local\\tolvik.test." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                     std::to_wstring(++serial)),
          class_name(L"tolvik hand-over test " + std::to_wstring(::GetCurrentProcessId()))
    {
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = class_name.c_str();
        ::RegisterClassExW(&window_class);
    }
    ~hand_over_test() override
    {
        // The window has to go first: a class cannot be unregistered while a window of it exists.
        if (window != nullptr) ::DestroyWindow(window);
        ::UnregisterClassW(class_name.c_str(), ::GetModuleHandleW(nullptr));
    }

    // A window belongs to the thread that creates it, and only that thread can answer its
    // messages. So this has to be called on the thread that runs the loop in
    // hand_over_while_serving.
    void create_window() { window = ::CreateWindowExW(0, class_name.c_str(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr); }

    // Runs the hand-over on a thread of its own (the mutex's owner is this
    // one) while this thread serves the window; after_ms, if not 0, creates
    // the window that long after the start. Returns the hand-over's answer.
    bool hand_over_while_serving(const std::vector<std::wstring>& media, DWORD wait_ms, DWORD after_ms = 0,
                                 DWORD release_after_ms = 0)
    {
        std::atomic<bool> done(false);
        bool result = false;
        std::thread other([&] {
            single_instance::claim second(mutex_name.c_str());
            result = single_instance::hand_over(second, class_name.c_str(), media, wait_ms);
            done = true;
        });
        const ULONGLONG start = ::GetTickCount64();
        // The wait below lasts 10 ms at most, so the loop notices the end of the other thread and
        // the two delays even when no message arrives.
        while (!done) {
            const ULONGLONG now = ::GetTickCount64() - start;
            if (after_ms != 0 && window == nullptr && now >= after_ms) create_window();
            // Plays the end of the running player. Only the thread that owns a mutex may release
            // it, which is why this happens here and not on the other thread.
            if (release_after_ms != 0 && owner && now >= release_after_ms) {
                ::ReleaseMutex(owner->mutex());
                owner.reset();
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            // WM_COPYDATA is sent, not posted: PeekMessageW calls the window procedure for it and
            // never returns it. Without this loop the sender would stay blocked.
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        }
        // The plain `result` may be read only after the join; until then the other thread could be
        // writing it.
        other.join();
        elapsed = ::GetTickCount64() - start;
        return result;
    }

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == WM_COPYDATA) {
            // Counted before the refusal, so that a test can tell a window that refused from one
            // that was never asked.
            ++deliveries;
            if (refuse) return FALSE;
            // The sender's block is valid only while this message is handled, so the names have to
            // be taken out here.
            return single_instance::received_media(reinterpret_cast<const COPYDATASTRUCT*>(lparam), received) ? TRUE : FALSE;
        }
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }

    static int serial;
    static std::vector<std::wstring> received;
    static bool refuse;
    static int deliveries;
    std::wstring mutex_name;
    std::wstring class_name;
    // Empty once the mutex has been released, which also keeps the loop from releasing it twice.
    std::unique_ptr<single_instance::claim> owner;
    HWND window = nullptr;
    ULONGLONG elapsed = 0;
};

int hand_over_test::serial = 0;
std::vector<std::wstring> hand_over_test::received;
bool hand_over_test::refuse = false;
int hand_over_test::deliveries = 0;

TEST_F(hand_over_test, the_first_claim_holds_the_mutex_and_a_later_one_does_not)
{
    single_instance::claim first(mutex_name.c_str());
    EXPECT_TRUE(first.first());
    // Both claims are made on one thread, which may enter a mutex it already owns; the later one
    // must still say that it is not the first.
    single_instance::claim later(mutex_name.c_str());
    EXPECT_FALSE(later.first());
    // The first one plays: it hands nothing over.
    EXPECT_FALSE(single_instance::hand_over(first, class_name.c_str(), {L"Z:\\a.avi"}, 0));
}

TEST_F(hand_over_test, the_running_window_gets_the_media_as_they_were)
{
    received.clear();
    refuse = false;
    deliveries = 0;
    owner.reset(new single_instance::claim(mutex_name.c_str()));
    ASSERT_TRUE(owner->first());
    struct timing_case {
        const char* name;
        DWORD window_after_ms;  // 0: there before the hand-over starts
    };
    const timing_case cases[] = {{"window there", 0}, {"window made while the other waits", 400}};
    for (const timing_case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        if (window != nullptr) ::DestroyWindow(window);
        // Null lets the serving loop create the window itself, 400 ms after the start in the
        // second case.
        window = nullptr;
        if (c.window_after_ms == 0) create_window();
        EXPECT_TRUE(hand_over_while_serving(awkward_names, 10000, c.window_after_ms));
        EXPECT_EQ(awkward_names, received);
        // Half of the 10 s the hand-over may wait, so success has to come from the window and not
        // from the end of the wait.
        EXPECT_LT(elapsed, 5000u);
    }
}

TEST_F(hand_over_test, without_a_window_that_takes_them_the_second_one_plays_itself)
{
    received.clear();
    deliveries = 0;
    struct refusal_case {
        const char* name;
        bool window;
        bool refusing;
        DWORD release_after_ms;  // the running one ends: 0 never
        DWORD wait_ms;
        ULONGLONG at_least_ms, below_ms;
    };
    // The lower bounds lie 50 ms under the expected 600 and 300 ms, as the tick count is coarse.
    // The upper bound of 3 s lies far below the 20 s wait, so in the last two cases it must be the
    // mutex's release that ends it. The refusing window also shows that one refusal does not end
    // the hand-over: it goes on for at least 250 ms.
    const refusal_case cases[] = {
        // Starting for good, or hung before its window: the wait ends it.
        {"no window, no end", false, false, 0, 600, 550, 3000},
        // Closing: its window is gone, then its process.
        {"no window, then its end", false, false, 300, 20000, 250, 3000},
        {"a window that refuses, then its end", true, true, 300, 20000, 250, 3000},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.reset(new single_instance::claim(mutex_name.c_str()));
        ASSERT_TRUE(owner->first());
        refuse = c.refusing;
        deliveries = 0;
        if (c.window) create_window();
        EXPECT_FALSE(hand_over_while_serving({L"Z:\\a.avi"}, c.wait_ms, 0, c.release_after_ms));
        EXPECT_GE(elapsed, c.at_least_ms);
        EXPECT_LT(elapsed, c.below_ms);
        EXPECT_TRUE(received.empty());
        if (c.refusing) {
            EXPECT_GT(deliveries, 0);
        }
        if (window != nullptr) ::DestroyWindow(window);
        window = nullptr;
        // Still held only in the case without an end; the others released it in the loop. It has
        // to be free before the next round, whose claim must be the first again.
        if (owner) ::ReleaseMutex(owner->mutex());
        owner.reset();
    }
    // The member is static and would otherwise make the windows of later tests refuse too.
    refuse = false;
}

class handed_media_test : public shell_test::loading_window_test {};

TEST_F(handed_media_test, the_player_window_makes_them_the_playlist_and_loads_the_first)
{
    test_support::debug_capture capture;
    // The names are not in alphabetical order, so a playlist that sorted them would be noticed.
    const std::vector<std::wstring> media = {test_support::media_path(L"short_b.avi"),
                                             test_support::media_path(L"short_a.avi")};
    const std::wstring block = single_instance::encode(media);
    COPYDATASTRUCT data{single_instance::media_tag, static_cast<DWORD>(block.size() * sizeof(wchar_t)),
                        const_cast<wchar_t*>(block.data())};
    // Sent on the window's own thread, so the procedure runs at once and its answer is there
    // before any posted message is handled.
    EXPECT_EQ(TRUE, ::SendMessageW(handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    // Opened once the sender has its answer.
    EXPECT_TRUE(player.playlist.empty());
    test_support::handle_waiting_messages();
    EXPECT_EQ(media, std::vector<std::wstring>(player.playlist.begin(), player.playlist.end()));
    ASSERT_FALSE(player.playlist.empty());
    EXPECT_EQ(media.front(), *player.playlist_position);
    wchar_t text[MAX_PATH] = {};
    ::GetWindowTextW(handle, text, MAX_PATH);
    EXPECT_STREQ(L"short_b.avi", text);

    // Another program's WM_COPYDATA is left alone.
    data.dwData = single_instance::media_tag + 1;
    EXPECT_EQ(FALSE, ::SendMessageW(handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    // Gives a load that was wrongly put off the chance to happen before the playlist is compared.
    test_support::handle_waiting_messages();
    EXPECT_EQ(media, std::vector<std::wstring>(player.playlist.begin(), player.playlist.end()));
    player.unload_all();
}

} // namespace
