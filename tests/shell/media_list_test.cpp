/*
 * Runs media_list over a disk held in memory, so that name order, expansion and the bounds are
 * checked without real media files. The tests fill the maps of fake_files with folders and
 * playlist text, call expand, and compare the entries and notes it returns; the counters in
 * fake_files show how often the disk was asked. Lists and folders are replaced by their content
 * where they stand. A fault in one of them adds a note and expansion goes on with what follows,
 * while a bound on the whole ends it.
 */
#include "shell/media_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Files and folders in memory; every path is absolute already.
class fake_files : public media_list::file_system {
public:
    // A path in neither map is missing. The count lets a test show that no question was asked.
    kind what_is(const std::wstring& path) override
    {
        ++questions;
        if (folders.count(path) != 0) return folder;
        return files.count(path) != 0 ? file : missing;
    }
    bool read(const std::wstring& path, std::size_t limit, std::string& bytes, unsigned long long& size,
              unsigned long& error) override
    {
        // Counted before the failure below, so a read that fails counts too.
        ++reads;
        if (unreadable.count(path) != 0) {
            // The number turns up in the note for the locked list, as "error 5".
            error = 5;
            return false;
        }
        const std::string& all = files.at(path);
        bytes = all.substr(0, limit);
        // The size is that of the whole file even when limit cut the bytes short, which is how a
        // caller can tell a partial read.
        size = all.size();
        return true;
    }
    // In the order the test gave them, so that the sorting is left to expand.
    std::vector<std::wstring> files_in(const std::wstring& folder) override { return folders.at(folder); }
    std::wstring full_path(const std::wstring& path) override { return path; }
    unsigned int ansi_code_page() override { return 1252; }

    std::map<std::wstring, std::string> files;
    std::map<std::wstring, std::vector<std::wstring>> folders;
    std::set<std::wstring> unreadable;
    int questions = 0;
    int reads = 0;
};

TEST(media_list, takes_media_files_by_extension_and_in_name_order)
{
    EXPECT_TRUE(media_list::is_media_name(L"a.avi"));
    EXPECT_TRUE(media_list::is_media_name(L"A.MKV"));
    EXPECT_TRUE(media_list::is_media_name(L"song.Mp3"));
    EXPECT_FALSE(media_list::is_media_name(L"cover.jpg"));
    EXPECT_FALSE(media_list::is_media_name(L"list.m3u"));
    EXPECT_FALSE(media_list::is_media_name(L"avi"));
    EXPECT_FALSE(media_list::is_media_name(L"notes.avi.txt"));

    // Digits compare as numbers, so 9 comes before 10, and 009 equals 9, after which "b" sorts
    // behind ".". Names that differ in case alone still need a fixed order, capitals first,
    // because std::sort promises none among equals.
    std::vector<std::wstring> names = {L"clip 10.avi", L"Clip 9.avi", L"b.avi", L"A.avi", L"clip 009b.avi",
                                       L"clip 9.avi", L"a.avi"};
    std::sort(names.begin(), names.end(), media_list::name_before);
    const std::vector<std::wstring> expected = {L"A.avi",      L"a.avi",         L"b.avi",      L"Clip 9.avi",
                                                L"clip 9.avi", L"clip 009b.avi", L"clip 10.avi"};
    EXPECT_EQ(expected, names);
}

TEST(media_list, expands_files_folders_and_lists)
{
    fake_files disk;
    disk.files[L"Z:\\m\\a.avi"] = "";
    disk.files[L"Z:\\m\\b.avi"] = "";
    disk.folders[L"Z:\\m\\album"] = {L"track 10.mp3", L"cover.jpg", L"track 2.mp3", L"notes.m3u", L"Track 1.MP3"};
    disk.folders[L"Z:\\m\\empty"] = {L"readme.txt"};
    disk.files[L"Z:\\m\\list.m3u"] = "#EXTM3U\na.avi\nmissing.avi\nhttp://host/x.mp4\nalbum\n";
    disk.files[L"Z:\\m\\outer.m3u8"] = "b.avi\nlist.m3u\nb.avi\n";
    disk.files[L"Z:\\m\\self.m3u"] = "a.avi\nself.m3u\nb.avi\n";
    disk.files[L"Z:\\m\\ping.m3u"] = "a.avi\npong.m3u\nb.avi\n";
    disk.files[L"Z:\\m\\pong.m3u"] = "b.avi\nping.m3u\na.avi\n";
    disk.files[L"Z:\\m\\nothing.m3u"] = "#EXTM3U\n";
    // The length is given because the text holds zero bytes; without it the string would end after
    // "RIFF".
    disk.files[L"Z:\\m\\binary.m3u"] = std::string("RIFF\0\0\0\0AVI \n\x01\x02x\n", 17);
    disk.files[L"Z:\\m\\junk.m3u"] = "a.avi\nb\x01.avi\n";
    disk.files[L"Z:\\m\\locked.m3u"] = "a.avi\n";
    // The list stays in files as well: without that what_is would call it missing, and it would be
    // taken as an entry and not read.
    disk.unreadable.insert(L"Z:\\m\\locked.m3u");
    disk.files[L"Z:\\m\\names missing list.m3u"] = "gone.m3u\na.avi\n";
    // A list here names the next one before its own media file, so entries come out from the
    // deepest level upward. deep8 is the eighth list open and is cut at its first line, which
    // drops its level8.avi too; level7 to level1 remain.
    for (int level = 1; level <= 10; ++level)
        disk.files[L"Z:\\m\\deep" + std::to_wstring(level) + L".m3u"] =
            "deep" + std::to_string(level + 1) + ".m3u\nlevel" + std::to_string(level) + ".avi\n";

    const std::wstring album = L"Z:\\m\\album\\";
    struct expand_case {
        const char* name;
        std::vector<std::wstring> items;
        std::vector<std::wstring> entries;
        std::vector<std::wstring> notes;
    };
    // A cut drops the rest of the list it happens in, and the lists around it go on. ping gives
    // a.avi, pong gives b.avi and is cut at the name of ping, losing its own a.avi, then ping goes
    // on with b.avi: a, b, b. Repeated entries are kept.
    const expand_case cases[] = {
        {"files and what is not there, as they are",
         {L"Z:\\m\\b.avi", L"Z:\\m\\nowhere.avi", L"Z:\\m\\a.avi", L"clip.avi", L"   "},
         {L"Z:\\m\\b.avi", L"Z:\\m\\nowhere.avi", L"Z:\\m\\a.avi", L"clip.avi", L"   "},
         {}},
        {"URLs, a list's name among them", {L"http://host/list.m3u"}, {L"http://host/list.m3u"}, {}},
        {"a folder: its media in name order",
         {L"Z:\\m\\album"},
         {album + L"Track 1.MP3", album + L"track 2.mp3", album + L"track 10.mp3"},
         {}},
        {"a folder without media",
         {L"Z:\\m\\empty", L"Z:\\m\\a.avi"},
         {L"Z:\\m\\a.avi"},
         {L"Folder Z:\\m\\empty holds no media files"}},
        {"a list, with a folder, a URL and a missing entry",
         {L"Z:\\m\\list.m3u"},
         {L"Z:\\m\\a.avi", L"Z:\\m\\missing.avi", L"http://host/x.mp4", album + L"Track 1.MP3", album + L"track 2.mp3",
          album + L"track 10.mp3"},
         {}},
        {"a list in a list",
         {L"Z:\\m\\outer.m3u8", L"Z:\\m\\a.avi"},
         {L"Z:\\m\\b.avi", L"Z:\\m\\a.avi", L"Z:\\m\\missing.avi", L"http://host/x.mp4", album + L"Track 1.MP3",
          album + L"track 2.mp3", album + L"track 10.mp3", L"Z:\\m\\b.avi", L"Z:\\m\\a.avi"},
         {}},
        {"a list naming itself is cut there",
         {L"Z:\\m\\self.m3u", L"Z:\\m\\b.avi"},
         {L"Z:\\m\\a.avi", L"Z:\\m\\b.avi"},
         {L"Playlist file Z:\\m\\self.m3u cut at line 2: it names a list being read"}},
        {"two lists naming each other",
         {L"Z:\\m\\ping.m3u"},
         {L"Z:\\m\\a.avi", L"Z:\\m\\b.avi", L"Z:\\m\\b.avi"},
         {L"Playlist file Z:\\m\\pong.m3u cut at line 2: it names a list being read"}},
        {"lists nested deeper than 8",
         {L"Z:\\m\\deep1.m3u"},
         {L"Z:\\m\\level7.avi", L"Z:\\m\\level6.avi", L"Z:\\m\\level5.avi", L"Z:\\m\\level4.avi",
          L"Z:\\m\\level3.avi", L"Z:\\m\\level2.avi", L"Z:\\m\\level1.avi"},
         {L"Playlist file Z:\\m\\deep8.m3u cut at line 1: lists nest deeper than 8"}},
        {"a list with nothing in it",
         {L"Z:\\m\\nothing.m3u"},
         {},
         {L"Playlist file Z:\\m\\nothing.m3u holds no entries"}},
        {"a list that is not text", {L"Z:\\m\\binary.m3u", L"Z:\\m\\a.avi"}, {L"Z:\\m\\a.avi"},
         {L"Playlist file Z:\\m\\binary.m3u is not text: nothing read"}},
        {"a list with a line that names nothing", {L"Z:\\m\\junk.m3u"}, {L"Z:\\m\\a.avi"},
         {L"Playlist file Z:\\m\\junk.m3u: lines that name nothing, skipped: 1"}},
        {"a list that cannot be read",
         {L"Z:\\m\\locked.m3u", L"Z:\\m\\b.avi"},
         {L"Z:\\m\\b.avi"},
         {L"Playlist file Z:\\m\\locked.m3u cannot be read: error 5"}},
        {"a list that is not there is an entry", {L"Z:\\m\\gone.m3u"}, {L"Z:\\m\\gone.m3u"}, {}},
        {"so is one a list names", {L"Z:\\m\\names missing list.m3u"}, {L"Z:\\m\\gone.m3u", L"Z:\\m\\a.avi"}, {}},
    };
    for (const expand_case& c : cases) {
        SCOPED_TRACE(c.name);
        const media_list::result result = media_list::expand(c.items, disk);
        EXPECT_EQ(c.entries, result.entries);
        EXPECT_EQ(c.notes, result.notes);
    }
}

TEST(media_list, a_url_is_not_looked_for_on_disk)
{
    fake_files disk;
    media_list::expand({L"http://host/x.mp4", L"mms://host/y"}, disk);
    EXPECT_EQ(0, disk.questions);
}

TEST(media_list, stops_at_its_bounds_with_one_note)
{
    fake_files disk;
    std::string many;
    // 50 names too many: clip0 to clip9999 fill the bound, and clip10000 is the one the note
    // names. after.avi gets no note of its own.
    for (int i = 0; i < 10050; ++i) many += "clip" + std::to_string(i) + ".avi\n";
    disk.files[L"Z:\\m\\many.m3u"] = many;
    const media_list::result big = media_list::expand({L"Z:\\m\\many.m3u", L"Z:\\m\\after.avi"}, disk);
    ASSERT_EQ(10000u, big.entries.size());
    EXPECT_EQ(L"Z:\\m\\clip9999.avi", big.entries.back());
    EXPECT_EQ(std::vector<std::wstring>{L"Playlist cut at 10000 entries, before Z:\\m\\clip10000.avi"}, big.notes);

    // Lists in a list count by their entries: 10 lists of 1,000 fit.
    std::string lists;
    // Exactly 10,000 entries: reaching the bound is not passing it, so no note is due. The eleven
    // lists themselves are not counted as entries.
    for (int i = 0; i < 10; ++i) {
        std::string part;
        for (int j = 0; j < 1000; ++j) part += std::to_string(i) + "_" + std::to_string(j) + ".avi\n";
        disk.files[L"Z:\\m\\part" + std::to_wstring(i) + L".m3u"] = part;
        lists += "part" + std::to_string(i) + ".m3u\n";
    }
    disk.files[L"Z:\\m\\parts.m3u"] = lists;
    const media_list::result parts = media_list::expand({L"Z:\\m\\parts.m3u"}, disk);
    EXPECT_EQ(10000u, parts.entries.size());
    EXPECT_TRUE(parts.notes.empty());

    // A list naming one empty list many times: the reads are bounded.
    disk.files[L"Z:\\m\\empty.m3u"] = "";
    disk.files[L"Z:\\m\\repeats.m3u"] = [] {
        std::string text;
        for (int i = 0; i < 5000; ++i) text += "empty.m3u\n";
        return text;
    }();
    // The expansions above have counted reads already. Of the 1000 expected, one is repeats.m3u
    // itself, which leaves 999 for its 5000 lines.
    disk.reads = 0;
    const media_list::result repeats = media_list::expand({L"Z:\\m\\repeats.m3u"}, disk);
    EXPECT_TRUE(repeats.entries.empty());
    EXPECT_EQ(1000, disk.reads);
    ASSERT_FALSE(repeats.notes.empty());
    EXPECT_EQ(L"Playlist cut at 1000 lists and folders read, before Z:\\m\\empty.m3u", repeats.notes.back());

    // Bytes: a list larger than the bound is read to its last whole line
    // within it, and nothing after it is read.
    media_list::limits small;
    // The first 20 bytes are "first.avi", its newline and "second.avi". The second name is
    // complete, but its newline is the 21st byte, so the line does not count as whole and is left
    // out.
    small.bytes = 20;
    disk.files[L"Z:\\m\\long.m3u"] = "first.avi\nsecond.avi\nthird.avi\n";  // 31 bytes
    disk.files[L"Z:\\m\\short.m3u"] = "a.avi\n";
    const media_list::result cut = media_list::expand({L"Z:\\m\\long.m3u", L"Z:\\m\\short.m3u"}, disk, small);
    EXPECT_EQ(std::vector<std::wstring>{L"Z:\\m\\first.avi"}, cut.entries);
    EXPECT_EQ(std::vector<std::wstring>{L"Playlist file Z:\\m\\long.m3u read only in part: 20 bytes of playlist "
                                        L"files at most"},
              cut.notes);
    // The bound counts all lists together.
    const media_list::result shared =
        media_list::expand({L"Z:\\m\\short.m3u", L"Z:\\m\\short.m3u", L"Z:\\m\\short.m3u", L"Z:\\m\\short.m3u"}, disk,
                           small);
    // The list is 6 bytes long. Three readings take 18, and the 2 bytes left for the fourth hold
    // no whole line.
    EXPECT_EQ(3u, shared.entries.size());
    EXPECT_EQ(1u, shared.notes.size());
}

} // namespace
