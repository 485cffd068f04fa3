// Bad playlist files opened for real: from disk, through the window, with
// the player core behind it.
#include "shell/player_window_fixture.h"
#include "support/debug_capture.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using shell_test::loading_window_test;

// Converts in two passes: the first, without a buffer, returns the size needed, the second fills
// it. Since the length is passed explicitly, no terminator is counted and the result has no stray
// null at its end.
std::string utf8(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

// Copies the entries into a vector so that they compare directly with an expected list, order
// included.
std::vector<std::wstring> playlist_of(const tolvik& player)
{
    return std::vector<std::wstring>(player.playlist.begin(), player.playlist.end());
}

TEST_F(loading_window_test, bad_playlist_files_take_bounded_time_and_leave_the_player_working)
{
    test_support::scratch_folder folder(L"tolvik-lists-");
    const std::wstring clip = test_support::media_path(L"clip_640x480_25.avi");
    // An absolute path, so it resolves to the clip itself whatever folder the list is in.
    const std::string clip_line = utf8(clip) + "\r\n";

    std::string garbage(50u << 20, '\0');
    unsigned int state = 2027;
    for (char& b : garbage) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    // The clip is put behind 50 MB of comments, well past the 16777216 bytes that are read, so it
    // is not reached and nothing opens.
    std::string comments;
    while (comments.size() < (50u << 20)) comments += "#EXTINF:-1,a comment line of no use at all\r\n";
    comments += clip_line;
    std::string names;
    // Twice the 10000 entries a playlist takes. Numbering starts at 0, so clip9999.avi is the last
    // one kept and clip10000.avi the one the trace names.
    for (int i = 0; i < 20000; ++i) names += "clip" + std::to_string(i) + ".avi\n";
    const std::string long_line(100000, 'x');

    struct bad_case {
        const char* name;
        std::wstring list;
        std::vector<std::wstring> playlist;  // empty: nothing opens
        std::string note;                    // the trace line that tells what was cut
    };
    const std::wstring self = folder.path + L"\\self.m3u";
    const bad_case cases[] = {
        {"50 MB of binary garbage", folder.write(L"garbage.m3u", garbage), {},
         "Playlist file " + utf8(folder.path) + "\\garbage.m3u is not text: nothing read"},
        {"50 MB of comments", folder.write(L"comments.m3u8", comments), {},
         "Playlist file " + utf8(folder.path) + "\\comments.m3u8 read only in part: 16777216 bytes of playlist files "
                                                "at most"},
        {"lines of 100,000 characters",
         folder.write(L"long.m3u", long_line + "\n" + long_line + "\r\n" + clip_line + long_line),
         {clip},
         "Playlist file " + utf8(folder.path) + "\\long.m3u: lines that name nothing, skipped: 3"},
        {"missing entries, then itself",
         folder.write(L"self.m3u", "missing one.avi\r\n" + clip_line + "missing two.avi\r\nself.m3u\r\n" + clip_line),
         {folder.path + L"\\missing one.avi", clip, folder.path + L"\\missing two.avi"},
         "Playlist file " + utf8(self) + " cut at line 4: it names a list being read"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before open_items, whose trace lines are checked below.
        test_support::debug_capture capture;
        const auto start = std::chrono::steady_clock::now();
        main.open_items({c.list});
        const auto taken = std::chrono::steady_clock::now() - start;
        // Bounds the call alone; the lists were written while the table was built, and the load
        // that follows has its own limit.
        EXPECT_LT(taken, std::chrono::seconds(5));
        EXPECT_TRUE(capture.contains_line(c.note)) << testing::PrintToString(capture.lines());
        if (c.playlist.empty()) {
            EXPECT_TRUE(capture.contains_line("Nothing to open in " + utf8(c.list)));
        } else {
            // Once the load the case before queued has ended.
            test_support::pump_until([&] { return playlist_of(player) == c.playlist; }, std::chrono::seconds(15));
            EXPECT_EQ(c.playlist, playlist_of(player));
        }
    }
    {
        test_support::debug_capture capture;
        const auto start = std::chrono::steady_clock::now();
        // Here the list is written inside the timed stretch, so the five seconds cover that as
        // well.
        main.open_items({folder.write(L"names.m3u", names)});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        test_support::pump_until([&] { return player.playlist.size() == 10000u; }, std::chrono::seconds(15));
        EXPECT_EQ(10000u, player.playlist.size());
        EXPECT_TRUE(capture.contains_line("Playlist cut at 10000 entries, before " + utf8(folder.path) +
                                          "\\clip10000.avi"));
    }

    // The player opens and plays a medium after all of it.
    main.open_items({clip});
    // Both conditions are needed: the player may still be playing from an earlier case, and only
    // the playlist shows that this last request has arrived. On a timeout the assertion leaves the
    // test, so the video size is not compared for a clip that did not open.
    ASSERT_TRUE(test_support::pump_until(
        [&] { return player.state == player_state::playing && playlist_of(player) == std::vector<std::wstring>{clip}; },
        std::chrono::seconds(15)));
    EXPECT_EQ(640, player.video_size.width);
    player.unload_all();
}

} // namespace
