// Subtitles with the real core: found beside a medium on disk as it loads,
// attached by opening a subtitles file while it plays, refused with
// nothing loaded.
#include "shell/player_window_fixture.h"
#include "support/debug_capture.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "utility/owned_handle.h"
#include "utility/scoped_lock.h"

#include <string>
#include <vector>

namespace {

using shell_test::loading_window_test;

// Each UTF-16 unit from 0x80 up becomes one '?', so a surrogate pair gives two and different paths
// can come out equal. The result serves to match trace lines, not to open files.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Turns milliseconds into the 100 ns units the player is asked in: 1000 ms becomes 10,000,000.
// Cues shown together are joined as "a|b"; no cue gives an empty string.
std::string shown_at(tolvik& player, std::int64_t ms)
{
    // The cue texts are reached through pointers, so the lock is held until they have been copied
    // into the result.
    utility::scoped_lock hold(player.player_lock);
    const subtitles::drawn drawn = player.subtitle_texts_at(ms * 10000);
    std::string out;
    for (std::size_t i = 0; i < drawn.cues.count; ++i) out += (i ? "|" : "") + narrow(*drawn.cues.texts[i]);
    return out;
}

// The blocks share one player and one folder and depend on their order: each starts from what the
// one before left loaded.
TEST_F(loading_window_test, subtitles_are_found_attached_and_refused)
{
    test_support::scratch_folder folder(L"tolvik-subtitles-");
    const std::wstring clip = folder.copy(test_support::media_path(L"clip_640x480_25.avi"), L"clip.avi");
    // Two subtitles files share the clip's base name and the third does not, so that one is
    // reached only by opening it. The cues have the same times, so the text alone tells which file
    // is shown.
    const std::wstring locked = folder.write(L"clip.srt", "1\n00:00:01,000 --> 00:00:02,500\nlocked\n");
    const std::wstring tagged = folder.write(L"clip.en.srt", "1\n00:00:01,000 --> 00:00:02,500\nbeside\n");
    const std::wstring other = folder.write(L"other.vtt", "WEBVTT\n\n00:01.000 --> 00:02.500\nattached\n");

    {
        SCOPED_TRACE("a medium without video looks for none");
        const std::wstring sound = folder.copy(test_support::media_path(L"audio_only.wav"), L"sound.wav");
        folder.write(L"sound.srt", "1\n00:00:01,000 --> 00:00:02,500\nunheard\n");
        test_support::debug_capture capture;
        main.open_items({sound});
        ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        // Then a video of the same folder: its search comes after any the
        // sound's load would have asked for.
        main.open_items({clip});
        ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        EXPECT_TRUE(capture.wait_for_line("Subtitles " + narrow(locked) + " shown with the medium"));
        for (const std::string& line : capture.lines()) EXPECT_EQ(std::string::npos, line.find("sound.srt")) << line;
        // The next block needs a player with nothing loaded.
        player.unload_all();
    }
    {
        SCOPED_TRACE("nothing loaded");
        test_support::debug_capture capture;
        // The refusal is looked for without waiting, so it must be traced before this call
        // returns.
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
        // CreateFileW reports failure with this value, not null. The handle lasts to the end of
        // the block, and its share mode of 0 makes other opens fail with error 32, a sharing
        // violation.
        ASSERT_NE(INVALID_HANDLE_VALUE, hold.get());
        test_support::debug_capture capture;
        main.open_items({clip});
        ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        EXPECT_TRUE(capture.wait_for_line("Subtitles " + narrow(tagged) + " shown with the medium"))
            << testing::PrintToString(capture.lines());
        EXPECT_TRUE(capture.contains_line("Subtitles " + narrow(locked) + " cannot be read (error 32)"));
        EXPECT_EQ("beside", shown_at(player, 1000));
        // 2500 ms is the cue's end time, which no longer belongs to the cue.
        EXPECT_EQ("", shown_at(player, 2500));
    }
    {
        SCOPED_TRACE("attached while it plays");
        test_support::debug_capture capture;
        main.open_items({other});
        EXPECT_TRUE(capture.wait_for_line("Subtitles " + narrow(other) + " shown with the medium"))
            << testing::PrintToString(capture.lines());
        // The opened file replaces the one found beside the clip; both together would give two
        // texts joined by "|".
        EXPECT_EQ("attached", shown_at(player, 1000));
        EXPECT_EQ(std::vector<std::wstring>{clip},
                  std::vector<std::wstring>(player.playlist.begin(), player.playlist.end()));
        EXPECT_EQ(player_state::playing, player.state.load());
    }
    {
        SCOPED_TRACE("loaded again: the choice was that load's only");
        player.unload_all();
        EXPECT_EQ("", shown_at(player, 1000));
        test_support::debug_capture capture;
        main.open_items({clip});
        ASSERT_TRUE(harness.wait_for_state(player_state::playing));
        // The lock on this file ended with its block, so it is readable again and comes before
        // clip.en.srt.
        EXPECT_TRUE(capture.wait_for_line("Subtitles " + narrow(locked) + " shown with the medium"))
            << testing::PrintToString(capture.lines());
        EXPECT_EQ("locked", shown_at(player, 1000));
    }
    player.unload_all();
}

} // namespace
