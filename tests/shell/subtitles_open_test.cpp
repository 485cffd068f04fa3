// Subtitles with the real core: found beside a medium on disk as it loads,
// attached by opening a subtitles file while it plays, refused with
// nothing loaded.
#include "shell/player_window_fixture.h"
#include "support/debug_capture.h"
#include "support/test_media.h"
#include "utility/owned_handle.h"
#include "utility/scoped_lock.h"

#include <string>
#include <vector>

namespace {

using shell_test::loading_window_test;

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A folder of the test's own in the temporary directory, removed with its files.
class scratch_folder {
public:
    scratch_folder()
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"tolvik-subtitles-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    ~scratch_folder()
    {
        for (const std::wstring& f : files) ::DeleteFileW(f.c_str());
        ::RemoveDirectoryW(path.c_str());
    }
    std::wstring write(const std::wstring& name, const std::string& bytes)
    {
        const std::wstring file = path + L"\\" + name;
        utility::owned_handle h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        files.push_back(file);
        return file;
    }
    std::wstring copy(const std::wstring& from, const std::wstring& name)
    {
        const std::wstring file = path + L"\\" + name;
        ::CopyFileW(from.c_str(), file.c_str(), FALSE);
        files.push_back(file);
        return file;
    }
    std::wstring path;
    std::vector<std::wstring> files;
};

std::string shown_at(tolvik& player, std::int64_t ms)
{
    utility::scoped_lock hold(player.player_lock);
    const subtitles::drawn drawn = player.subtitle_texts_at(ms * 10000);
    std::string out;
    for (std::size_t i = 0; i < drawn.cues.count; ++i) out += (i ? "|" : "") + narrow(*drawn.cues.texts[i]);
    return out;
}

TEST_F(loading_window_test, subtitles_are_found_attached_and_refused)
{
    scratch_folder folder;
    const std::wstring clip = folder.copy(test_support::media_path(L"clip_640x480_25.avi"), L"clip.avi");
    const std::wstring locked = folder.write(L"clip.srt", "1\n00:00:01,000 --> 00:00:02,500\nlocked\n");
    const std::wstring tagged = folder.write(L"clip.en.srt", "1\n00:00:01,000 --> 00:00:02,500\nbeside\n");
    const std::wstring other = folder.write(L"other.vtt", "WEBVTT\n\n00:01.000 --> 00:02.500\nattached\n");

    {
        SCOPED_TRACE("nothing loaded");
        test_support::debug_capture capture;
        main.open_items({other});
        EXPECT_TRUE(capture.contains_line("Subtitles " + narrow(other) +
                                          " not opened: they need a video loaded first"));
        EXPECT_TRUE(player.playlist.empty());
        EXPECT_EQ(player_state::unloaded, player.state.load());
    }
    {
        SCOPED_TRACE("found beside, the first one locked");
        // Opened by another without sharing, as an editor that holds it.
        utility::owned_handle hold(
            ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(INVALID_HANDLE_VALUE, hold.get());
        test_support::debug_capture capture;
        main.open_items({clip});
        ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        EXPECT_TRUE(capture.wait_for_line("Subtitles " + narrow(tagged) + " shown with the medium"))
            << testing::PrintToString(capture.lines());
        EXPECT_TRUE(capture.contains_line("Subtitles " + narrow(locked) + " cannot be read (error 32)"));
        EXPECT_EQ("beside", shown_at(player, 1000));
        EXPECT_EQ("", shown_at(player, 2500));
    }
    {
        SCOPED_TRACE("attached while it plays");
        test_support::debug_capture capture;
        main.open_items({other});
        EXPECT_TRUE(capture.wait_for_line("Subtitles " + narrow(other) + " shown with the medium"))
            << testing::PrintToString(capture.lines());
        EXPECT_EQ("attached", shown_at(player, 1000));
        EXPECT_EQ(std::vector<std::wstring>{clip},
                  std::vector<std::wstring>(player.playlist.begin(), player.playlist.end()));
        EXPECT_EQ(player_state::playing, player.state.load());
    }
    {
        SCOPED_TRACE("loaded again: the choice was that load's only");
        main.unload_all();
        EXPECT_EQ("", shown_at(player, 1000));
        test_support::debug_capture capture;
        main.open_items({clip});
        ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        EXPECT_TRUE(capture.wait_for_line("Subtitles " + narrow(locked) + " shown with the medium"))
            << testing::PrintToString(capture.lines());
        EXPECT_EQ("locked", shown_at(player, 1000));
    }
    main.unload_all();
}

} // namespace
