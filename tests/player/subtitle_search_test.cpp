// Finding a medium's subtitles beside it, reading one file, and the
// thread that does both for the player.
#include "player/subtitle_loader.h"
#include "utility/owned_handle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Each wide character gives one output character, and from 0x80 up that is '?'. Texts that differ
// just in such characters therefore compare equal; the names used here are plain ASCII.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The separator depends on what the result already holds, so an empty first text gets none after
// it: {"", "a"} gives "a". Windows forbids '|' in file names, which keeps joined paths
// unambiguous.
std::string joined(const std::vector<std::wstring>& texts)
{
    std::string out;
    for (const std::wstring& text : texts) out += (out.empty() ? "" : "|") + narrow(text);
    return out;
}

const std::string one_cue = "1\n00:00:01,000 --> 00:00:02,500\nHello\n";

// Files in memory; a file given an error code cannot be read, as one that
// vanished (2) or is locked (32) between the listing and the read.
class memory_files : public media_list::file_system {
public:
    struct file {
        std::string bytes;
        unsigned long error;
    };
    std::map<std::wstring, file> files;
    // read() adds each path it is asked for, failing ones too, so a test sees the order of the
    // tries and where they ended.
    std::vector<std::wstring> reads;

    kind what_is(const std::wstring& path) override
    {
        // A file with an error code still counts as present; only its read fails. The enumerator
        // needs its full name because the nested struct hides the short one.
        return files.count(path) ? media_list::file_system::file : missing;
    }
    bool read(const std::wstring& path, std::size_t limit, std::string& bytes, unsigned long long& size,
              unsigned long& error) override
    {
        reads.push_back(path);
        const auto found = files.find(path);
        if (found == files.end() || found->second.error != 0) {
            error = found == files.end() ? 2 : found->second.error;
            return false;
        }
        // The size is that of the whole file even when the bytes stop at the limit; the difference
        // tells a caller that the file was read in part.
        size = found->second.bytes.size();
        bytes = found->second.bytes.substr(0, limit);
        return true;
    }
    std::vector<std::wstring> files_in(const std::wstring& folder) override
    {
        std::vector<std::wstring> names;
        // rfind from position 0 tests the prefix, and the second find drops what lies deeper. For
        // the folder Z:\m, Z:\m\clip.srt gives clip.srt, while Z:\m\sub\clip.srt is left out.
        for (const auto& f : files)
            if (f.first.rfind(folder + L'\\', 0) == 0 && f.first.find(L'\\', folder.size() + 1) == std::wstring::npos)
                names.push_back(f.first.substr(folder.size() + 1));
        return names;
    }
    std::wstring full_path(const std::wstring& path) override { return path; }
    unsigned int ansi_code_page() override { return 1252; }
};

TEST(subtitle_search, tries_the_names_beside_the_medium_in_order)
{
    const struct {
        const char* name;
        const wchar_t* medium;
        std::vector<std::wstring> names;
        const char* expected;
    } cases[] = {
        {"Exact, then tagged in name order, SubRip before WebVTT", L"clip.avi",
         {L"clip.vtt", L"clip.fr.srt", L"clip.en.srt", L"clip.srt", L"clip.en.vtt", L"clip.avi"},
         "clip.srt|clip.en.srt|clip.fr.srt|clip.vtt|clip.en.vtt"},
        {"Case does not matter", L"Clip.AVI", {L"CLIP.SRT", L"clip.EN.Srt"}, "CLIP.SRT|clip.EN.Srt"},
        {"Numbers in name order", L"a.mp4", {L"a.10.srt", L"a.9.srt", L"a.2.srt"}, "a.2.srt|a.9.srt|a.10.srt"},
        {"Other media's and other kinds are not", L"clip.avi",
         {L"clip2.srt", L"clipper.srt", L"clip.srt.txt", L"clip..srt", L"other.srt", L"clip.sub", L"clip.avi.srt"},
         "clip.avi.srt"},
        {"Only the last extension goes", L"film.part1.mkv", {L"film.srt", L"film.part1.srt", L"film.part1.en.srt"},
         "film.part1.srt|film.part1.en.srt"},
        {"A medium without an extension", L"clip", {L"clip.srt", L"clip.de.vtt"}, "clip.srt|clip.de.vtt"},
        {"None", L"clip.avi", {L"clip.avi", L"notes.txt"}, ""},
    };
    // One joined string checks both choice and order. clip.avi.srt is taken because "avi" stands
    // where a tag would, clip..srt is refused for its empty tag, and clip2.srt because no dot
    // follows the medium's stem. Number tags go by value: 9 before 10.
    for (const auto& c : cases) EXPECT_EQ(c.expected, joined(subtitles::candidates(c.medium, c.names))) << c.name;
}

TEST(subtitle_search, the_first_that_gives_a_cue_is_used)
{
    const struct {
        const char* name;
        std::map<std::wstring, memory_files::file> files;
        const char* used;       // empty: none
        const char* tried;      // the reads, in order
        // Four files that fail and one that reads give 5 lines; one without a cue and the closing
        // line give 2; with no candidate the closing line stands alone.
        std::size_t notes;
    } cases[] = {
        {"The exact name", {{L"Z:\\m\\clip.avi", {"", 0}}, {L"Z:\\m\\clip.srt", {one_cue, 0}},
                            {L"Z:\\m\\clip.en.srt", {one_cue, 0}}},
         "Z:\\m\\clip.srt", "Z:\\m\\clip.srt", 1},
        {"Locked, then vanished, then empty, then garbage, then one that reads",
         {{L"Z:\\m\\clip.srt", {one_cue, 32}}, {L"Z:\\m\\clip.a.srt", {one_cue, 2}},
          {L"Z:\\m\\clip.b.srt", {"", 0}}, {L"Z:\\m\\clip.c.srt", {std::string("\x01\x00\xff", 3), 0}},
          {L"Z:\\m\\clip.vtt", {"WEBVTT\n\n00:01.000 --> 00:02.000\nvtt\n", 0}}},
         "Z:\\m\\clip.vtt", "Z:\\m\\clip.srt|Z:\\m\\clip.a.srt|Z:\\m\\clip.b.srt|Z:\\m\\clip.c.srt|Z:\\m\\clip.vtt", 5},
        {"None reads", {{L"Z:\\m\\clip.srt", {"nothing here\n", 0}}}, "", "Z:\\m\\clip.srt", 2},
        {"None there", {{L"Z:\\m\\other.srt", {one_cue, 0}}}, "", "", 1},
    };
    for (const auto& c : cases) {
        memory_files disk;
        disk.files = c.files;
        const subtitles::outcome found = subtitles::find_beside(L"Z:\\m\\clip.avi", disk);
        EXPECT_EQ(c.used, narrow(found.cues ? found.path : std::wstring())) << c.name;
        EXPECT_EQ(c.tried, joined(disk.reads)) << c.name;
        // One line for each file tried, and one more when none gave a cue.
        EXPECT_EQ(c.notes, found.notes.size()) << c.name << ": " << joined(found.notes);
    }
}

TEST(subtitle_search, one_trace_line_tells_what_a_file_gave)
{
    const struct {
        const char* name;
        // The binary case passes its length, 3, since a plain literal would end at the NUL and
        // leave the readable text "a".
        std::string bytes;
        unsigned long error;
        const char* expected;
    } cases[] = {
        {"Read", one_cue + "\n2\n00:00:03,000 --> 00:00:02,000\nback\n", 0,
         "Subtitles Z:\\s.srt: SubRip, 1 cue read, 1 skipped (the first at line 5: an end not after its start)"},
        {"WebVTT", "WEBVTT\n\n00:01.000 --> 00:02.000\nx\n", 0, "Subtitles Z:\\s.srt: WebVTT, 1 cue read, 0 skipped"},
        {"Empty", "", 0, "Subtitles Z:\\s.srt: SubRip, 0 cues read, 0 skipped"},
        {"Binary", std::string("a\0b", 3), 0, "Subtitles Z:\\s.srt: not a text file, no cues read"},
        {"Locked", one_cue, 32, "Subtitles Z:\\s.srt cannot be read (error 32)"},
        {"Cut", "1\n00:00:01,000 --> 00:00:02,000\n" + std::string(600, 'a') + "\n", 0,
         "Subtitles Z:\\s.srt: SubRip, 1 cue read, 0 skipped, 1 cut to 8 lines of 500 characters"},
    };
    for (const auto& c : cases) {
        memory_files disk;
        disk.files[L"Z:\\s.srt"] = {c.bytes, c.error};
        const subtitles::outcome got = subtitles::read_file(L"Z:\\s.srt", disk);
        ASSERT_EQ(1u, got.notes.size()) << c.name;
        EXPECT_EQ(c.expected, narrow(got.notes[0])) << c.name;
    }
}

TEST(subtitle_search, says_when_a_file_is_read_in_part_and_when_cues_crowd)
{
    memory_files disk;
    std::string crowd;
    for (int i = 0; i < 10; ++i) crowd += "00:00:01,000 --> 00:00:02,000\nx\n\n";
    // Each cue of the crowd takes 33 bytes, so the crowd is 330 bytes long and the whole file 465.
    disk.files[L"Z:\\s.srt"] = {crowd + std::string(100, '\n') + "00:00:03,000 --> 00:00:04,000\nlate\n", 0};
    subtitles::limits bounds;
    // The limit, 340, falls in the blank lines after the crowd: all ten cues arrive whole, none is
    // skipped for a torn end, and the late one, from byte 430, is not seen.
    bounds.bytes = crowd.size() + 10;
    const subtitles::outcome got = subtitles::read_file(L"Z:\\s.srt", disk, bounds);
    ASSERT_EQ(2u, got.notes.size());
    EXPECT_NE(std::string::npos, narrow(got.notes[0]).find("10 cues read, 0 skipped, only the first " +
                                                           std::to_string(bounds.bytes) + " bytes of " +
                                                           std::to_string(disk.files[L"Z:\\s.srt"].bytes.size()) +
                                                           " read"))
        << narrow(got.notes[0]);
    EXPECT_EQ("Subtitles Z:\\s.srt: 10 cues at once at 1.000 s, the 4 started first are shown", narrow(got.notes[1]));
}

// The loader's thread delivers each outcome; a request that waits is
// replaced by a newer one.
TEST(subtitle_loader, delivers_on_its_thread)
{
    memory_files disk;
    disk.files[L"Z:\\m\\clip.srt"] = {one_cue, 0};
    disk.files[L"Z:\\m\\other.vtt"] = {"WEBVTT\n\n00:01.000 --> 00:02.000\nvtt\n", 0};
    // Auto-reset and unsignalled at first: a wait that succeeds uses up one delivery, so the next
    // wait needs a new one.
    utility::owned_handle delivered(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    std::vector<std::pair<std::uint32_t, std::wstring>> got;
    DWORD delivering_thread = 0;
    {
        // The loader is declared after everything its callback uses, and so is destroyed first.
        // The callback signals last, so the results are written by the time a wait returns.
        subtitles::loader loading(disk, [&](std::uint32_t medium, const subtitles::outcome& found) {
            got.emplace_back(medium, found.cues ? found.path : std::wstring());
            delivering_thread = ::GetCurrentThreadId();
            ::SetEvent(delivered);
        });
        loading.find_beside(7, L"Z:\\m\\clip.avi");
        // Waiting here before the next request keeps this one from being replaced, which would
        // leave fewer than three outcomes.
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(delivered, 10000));
        loading.attach(8, L"Z:\\m\\other.vtt");
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(delivered, 10000));
        // This file is not on the disk, so its read gives error 2. The failure is still delivered,
        // without cues, and is recorded as an empty path.
        loading.attach(9, L"Z:\\m\\gone.srt");
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(delivered, 10000));
    }
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(7u, got[0].first);
    EXPECT_EQ("Z:\\m\\clip.srt", narrow(got[0].second));
    EXPECT_EQ(8u, got[1].first);
    EXPECT_EQ("Z:\\m\\other.vtt", narrow(got[1].second));
    EXPECT_EQ(9u, got[2].first);
    EXPECT_EQ("", narrow(got[2].second));
    EXPECT_NE(::GetCurrentThreadId(), delivering_thread);
}

} // namespace
