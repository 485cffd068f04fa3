/*
 * Tests how command-line arguments become media to open: which texts count as URLs, which paths
 * are made absolute, and which arguments are kept. Whole lines are first split by
 * CommandLineToArgvW, so quoting is covered as the system does it. Expected values for relative
 * paths are built from the current directory at run time. The last test uses the player window
 * fixture instead, and checks the window text around a load.
 */
#include "shell/command_line.h"

#include "shell/player_window_fixture.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::wstring current_directory()
{
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring text(needed, L'\0');
    text.resize(::GetCurrentDirectoryW(needed, &text[0]));
    if (!text.empty() && text.back() != L'\\') text += L'\\';
    return text;
}

// The media of a command line as CommandLineToArgvW splits it.
std::vector<std::wstring> media_of(const std::wstring& line)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(line.c_str(), &count);
    EXPECT_NE(nullptr, arguments);
    if (arguments == nullptr) return {};
    // The argument strings live in the block that CommandLineToArgvW allocated, so the media are
    // collected before that block is freed.
    std::vector<std::wstring> media = command_line::media(count, arguments);
    ::LocalFree(arguments);
    return media;
}

TEST(command_line, tells_urls_from_paths)
{
    struct url_case {
        const wchar_t* text;
        bool url;
    };
    // Taken together, the cases want a scheme of more than one character that starts with a letter
    // and holds no blank or backslash, while a plus sign is allowed.
    const url_case cases[] = {
        {L"http://example.invalid/clip.mp4", true},
        {L"mms://host/stream", true},
        {L"rtsp+tcp://host/x", true},
        {L"C://clip.avi", false},  // a drive letter, not a scheme
        {L"C:\\clips\\a.avi", false},
        {L"clip.avi", false},
        {L"://x", false},
        {L"1http://x", false},
        {L"ht tp://x", false},
        {L"dir\\http://x", false},
        {L"", false},
    };
    for (const url_case& c : cases) EXPECT_EQ(c.url, command_line::is_url(c.text)) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(command_line, makes_paths_absolute_and_leaves_everything_else_as_typed)
{
    const std::wstring here = current_directory();
    // This comes to 312 characters: 3 for the drive, 300 for the folder and 9 for the rest.
    const std::wstring deep = L"Z:\\" + std::wstring(300, L'd') + L"\\clip.avi";
    struct text_case {
        std::wstring text;
        std::wstring expected;
    };
    const text_case cases[] = {
        {L"clip.avi", here + L"clip.avi"},
        {L"sub folder\\clip one.avi", here + L"sub folder\\clip one.avi"},
        {L"Z:\\media\\clip.avi", L"Z:\\media\\clip.avi"},
        {L"Z:\\media\\.\\x\\..\\clip.avi", L"Z:\\media\\clip.avi"},
        {deep, deep},  // beyond MAX_PATH
        {L"\\\\?\\" + deep, L"\\\\?\\" + deep},
        {L"http://example.invalid/a b/clip.mp4", L"http://example.invalid/a b/clip.mp4"},
        {L"   ", L"   "},
        {L"vid\u00e9o \u65e5\u672c.avi", here + L"vid\u00e9o \u65e5\u672c.avi"},
    };
    for (const text_case& c : cases) {
        // Narrowing character by character garbles the accented and Japanese names, but only in
        // the trace; the comparison below uses the wide strings.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_TRUE(command_line::medium_text(c.text, command_line::full_path) == c.expected);
    }
    // A path the platform cannot resolve is opened as typed, as Open URL would.
    EXPECT_TRUE(command_line::medium_text(L"odd", [](const std::wstring&) { return std::wstring(); }) == L"odd");
}

TEST(command_line, takes_every_argument_after_the_program_in_order_but_empty_ones)
{
    const std::wstring here = current_directory();
    struct line_case {
        const char* name;
        std::wstring line;
        std::vector<std::wstring> media;
    };
    const line_case cases[] = {
        {"no arguments", L"tolvik.exe", {}},
        {"one", L"tolvik.exe Z:\\a.avi", {L"Z:\\a.avi"}},
        {"quoted with blanks", L"\"C:\\Program Files\\tolvik.exe\" \"Z:\\my clips\\a b.avi\"", {L"Z:\\my clips\\a b.avi"}},
        {"two, one relative", L"tolvik.exe b.avi Z:\\a.avi", {here + L"b.avi", L"Z:\\a.avi"}},
        {"an empty one", L"tolvik.exe \"\" Z:\\a.avi", {L"Z:\\a.avi"}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(media_of(c.line) == c.media);
    }
}

std::wstring window_text(HWND h)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(h, text, 512);
    return text;
}

} // namespace

namespace {

using shell_test::player_window_test;

// The window text follows the entry the message thread loads, and a notice
// for a medium closed meanwhile changes nothing.
TEST_F(player_window_test, the_window_text_follows_the_entry_being_loaded)
{
    main.note_loading(L"Z:\\clips\\second entry.avi");
    test_support::handle_waiting_messages();
    EXPECT_TRUE(window_text(handle) == L"second entry.avi");

    // The name is forgotten before any waiting message is handled, so a notice still queued for
    // third.avi must not replace the title set next.
    main.note_loading(L"Z:\\clips\\third.avi");
    main.forget_loading_name();
    ::SetWindowTextW(handle, main.title.c_str());
    test_support::handle_waiting_messages();
    EXPECT_TRUE(window_text(handle) == main.title);
}

} // namespace
