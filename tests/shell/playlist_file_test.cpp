/*
 * Checks how the bytes of a playlist become a list of names, with every list handed over as a
 * string in memory and no file written. The tests follow the stages in order: telling a list by
 * its name, resolving one entry against a folder, decoding bytes to wide text, then
 * playlist_file::read, whose results depend on all that decoding and resolving. Most tests walk a
 * table of cases and name the current one with SCOPED_TRACE, so a failure points at its row. The
 * code page is passed in, 1252 or 1251, which keeps the results independent of the machine's own
 * setting.
 */
#include "shell/playlist_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Only the last extension counts, in either case, and it has to match whole: "a.m3u.avi" and
// "a.m3u9" are no lists, nor is "m3u" without a dot.
TEST(playlist_file, knows_lists_by_their_extension)
{
    EXPECT_TRUE(playlist_file::is_playlist_name(L"Z:\\a.m3u"));
    EXPECT_TRUE(playlist_file::is_playlist_name(L"Z:\\A.M3U8"));
    EXPECT_TRUE(playlist_file::is_playlist_name(L"list.M3u"));
    EXPECT_FALSE(playlist_file::is_playlist_name(L"Z:\\a.m3u.avi"));
    EXPECT_FALSE(playlist_file::is_playlist_name(L"m3u"));
    EXPECT_FALSE(playlist_file::is_playlist_name(L"Z:\\a.m3u9"));
    EXPECT_FALSE(playlist_file::is_playlist_name(L""));
}

TEST(playlist_file, resolves_names_against_the_lists_folder)
{
    struct resolve_case {
        const wchar_t* name;
        const wchar_t* folder;
        const wchar_t* expected;
    };
    // Steps up are taken from the folder and stop at its root. For "..\\clips\\c.avi" in
    // Z:\m\lists, one step leaves Z:\m and the rest is appended, giving Z:\m\clips\c.avi. For a
    // UNC folder the root is server and share together, so two steps up from \\server\share\lists
    // still end in the share.
    const resolve_case cases[] = {
        {L"a.avi", L"Z:\\m\\lists", L"Z:\\m\\lists\\a.avi"},
        {L"sub/b.avi", L"Z:\\m\\lists", L"Z:\\m\\lists\\sub\\b.avi"},
        {L".\\a.avi", L"Z:\\m\\lists", L"Z:\\m\\lists\\a.avi"},
        {L"..\\clips\\c.avi", L"Z:\\m\\lists", L"Z:\\m\\clips\\c.avi"},
        {L"../../../../x.avi", L"Z:\\m\\lists", L"Z:\\x.avi"},  // not above the root
        {L"sub\\\\d.avi", L"Z:\\m", L"Z:\\m\\sub\\d.avi"},
        {L"a.avi", L"Z:\\", L"Z:\\a.avi"},
        {L"vid\u00e9o \u65e5\u672c.avi", L"Z:\\m", L"Z:\\m\\vid\u00e9o \u65e5\u672c.avi"},
        // Absolute: as written, but for the separators.
        {L"C:\\v\\a.avi", L"Z:\\m", L"C:\\v\\a.avi"},
        {L"C:/v/a.avi", L"Z:\\m", L"C:\\v\\a.avi"},
        {L"C:\\v\\..\\a.avi", L"Z:\\m", L"C:\\v\\..\\a.avi"},
        // Rooted: the folder's drive or share.
        {L"\\v\\a.avi", L"Z:\\m\\lists", L"Z:\\v\\a.avi"},
        {L"/v/a.avi", L"\\\\server\\share\\lists", L"\\\\server\\share\\v\\a.avi"},
        // Drive-relative: the folder on its own drive, else the drive's root.
        {L"Z:a.avi", L"Z:\\m\\lists", L"Z:\\m\\lists\\a.avi"},
        {L"z:..\\a.avi", L"Z:\\m\\lists", L"Z:\\m\\a.avi"},
        {L"C:a.avi", L"Z:\\m\\lists", L"C:\\a.avi"},
        // UNC.
        {L"\\\\server\\share\\a.avi", L"Z:\\m", L"\\\\server\\share\\a.avi"},
        {L"//server/share/a.avi", L"Z:\\m", L"\\\\server\\share\\a.avi"},
        {L"a.avi", L"\\\\server\\share\\lists", L"\\\\server\\share\\lists\\a.avi"},
        {L"..\\..\\a.avi", L"\\\\server\\share\\lists", L"\\\\server\\share\\a.avi"},
        // Long paths: the platform does not resolve "..", so the reader does.
        {L"\\\\?\\Z:\\x\\..\\a.avi", L"Z:\\m", L"\\\\?\\Z:\\x\\..\\a.avi"},
        {L"a.avi", L"\\\\?\\Z:\\deep", L"\\\\?\\Z:\\deep\\a.avi"},
        {L"..\\..\\a.avi", L"\\\\?\\Z:\\deep", L"\\\\?\\Z:\\a.avi"},
        {L"..\\a.avi", L"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\a.avi"},
        {L"\\a.avi", L"\\\\?\\Z:\\deep", L"\\\\?\\Z:\\a.avi"},
        // URLs as they are.
        {L"http://host/a b/../c.mp4", L"Z:\\m", L"http://host/a b/../c.mp4"},
        {L"mms://host/stream", L"Z:\\m", L"mms://host/stream"},
    };
    for (const resolve_case& c : cases) {
        SCOPED_TRACE(narrow(c.name) + " in " + narrow(c.folder));
        EXPECT_EQ(std::wstring(c.expected), playlist_file::resolve(c.name, c.folder));
    }
    // A folder loses its trailing backslash except at a root, where it has to stay: "Z:" alone
    // would mean the current folder of that drive, not its root.
    EXPECT_EQ(L"Z:\\m", playlist_file::folder_of(L"Z:\\m\\a.m3u"));
    EXPECT_EQ(L"Z:\\", playlist_file::folder_of(L"Z:\\a.m3u"));
    EXPECT_EQ(L"\\\\server\\share\\", playlist_file::folder_of(L"\\\\server\\share\\a.m3u"));
}

TEST(playlist_file, decodes_utf8_utf16_and_the_ansi_code_page)
{
    struct decode_case {
        const char* name;
        std::string bytes;
        // Decides what becomes of bytes that are not valid UTF-8: false reads them all in the ANSI
        // code page, true keeps to UTF-8 and puts U+FFFD in place of the bad bytes. Valid UTF-8
        // and marked text decode alike either way.
        bool m3u8;
        std::wstring expected;
    };
    // The UTF-16 rows give their length, since a string built from the bare literal would end at
    // the first null byte. The little-endian literal is split after \xfe because the following "a"
    // would otherwise be taken as another hex digit.
    const decode_case cases[] = {
        {"UTF-8 with a mark, .m3u", "\xef\xbb\xbfvid\xc3\xa9o", false, L"vid\u00e9o"},
        {"UTF-8 with a mark, .m3u8", "\xef\xbb\xbfvid\xc3\xa9o", true, L"vid\u00e9o"},
        {"valid UTF-8 without a mark, .m3u", "vid\xc3\xa9o \xe6\x98\xa0", false, L"vid\u00e9o \u6620"},
        {"four-byte UTF-8", "\xf0\x9f\x8e\xac.avi", true, L"\U0001f3ac.avi"},
        {"ANSI, .m3u", "vid\xe9o \x80", false, L"vid\u00e9o \u20ac"},
        {"ANSI bytes in a .m3u8", "vid\xe9o", true, L"vid\ufffdo"},
        {"an overlong form is not UTF-8", "a\xc0\xaf", false, L"a\u00c0\u00af"},
        {"an encoded surrogate is not UTF-8", "\xed\xa0\x80", false, L"\u00ed\u00a0\u20ac"},
        {"a sequence cut short in a .m3u8", "ab\xe6\x98", true, L"ab\ufffd\ufffd"},
        {"ASCII", "a.avi\r\n", false, L"a.avi\r\n"},
        {"UTF-16 little-endian", std::string("\xff\xfe" "a\0\xe9\0", 6), false, L"a\u00e9"},
        {"UTF-16 big-endian", std::string("\xfe\xff\0a\x65\xe5", 6), true, L"a\u65e5"},
        {"empty", "", false, L""},
    };
    for (const decode_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, playlist_file::decode(c.bytes, c.m3u8, 1252));
    }
    // Another code page for the same bytes.
    EXPECT_EQ(L"\u0432\u0438\u0434", playlist_file::decode("\xe2\xe8\xe4", false, 1251));
}

TEST(playlist_file, reads_one_name_a_line)
{
    struct read_case {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> names;
        // Runs parallel to names: the number, counted from 1, of the line each name stood on.
        // Blank, comment and skipped lines count too, so the numbers match what an editor shows.
        std::vector<std::size_t> lines;
        // Counts lines dropped as unusable names; blanks and comments are not among them.
        std::size_t skipped;
    };
    const std::wstring in = L"Z:\\m\\";
    const std::string long_line(100000, 'x');
    const read_case cases[] = {
        {"LF", "a.avi\nb.avi\n", {in + L"a.avi", in + L"b.avi"}, {1, 2}, 0},
        {"CR LF, no end at the last line", "a.avi\r\nb.avi", {in + L"a.avi", in + L"b.avi"}, {1, 2}, 0},
        {"CR", "a.avi\rb.avi\r", {in + L"a.avi", in + L"b.avi"}, {1, 2}, 0},
        {"mixed, blank lines counted", "a.avi\r\n\r\n\n\rb.avi", {in + L"a.avi", in + L"b.avi"}, {1, 5}, 0},
        {"comments and blanks",
         "#EXTM3U\n#EXTINF:12,Title\n  a.avi  \n\t\n   # not a name\n\tb c.avi\t\n",
         {in + L"a.avi", in + L"b c.avi"},
         {3, 6},
         0},
        {"a mark and UTF-8", "\xef\xbb\xbf#EXTM3U\nvid\xc3\xa9o.avi\n", {in + L"vid\u00e9o.avi"}, {2}, 0},
        {"URLs and absolute paths",
         "http://host/x.mp4\nC:\\y.avi\n\\\\srv\\s\\z.avi\n",
         {L"http://host/x.mp4", L"C:\\y.avi", L"\\\\srv\\s\\z.avi"},
         {1, 2, 3},
         0},
        {"control characters",
         "a.avi\nb\bc.avi\nd\x1b.avi\ne\x7f.avi\nf.avi",
         {in + L"a.avi", in + L"f.avi"},
         {1, 5},
         3},
        {"a line of 100,000 characters", "a.avi\n" + long_line + "\nb.avi", {in + L"a.avi", in + L"b.avi"}, {1, 3}, 1},
        {"a name longer than a path may be", std::string(32767 - 4, 'y'), {}, {}, 1},
        {"nothing", "", {}, {}, 0},
        {"comments only", "#EXTM3U\r\n", {}, {}, 0},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        const playlist_file::contents read = playlist_file::read(c.bytes, L"Z:\\m\\list.m3u", 1252);
        EXPECT_EQ(c.names, read.names);
        EXPECT_EQ(c.lines, read.lines);
        EXPECT_EQ(c.skipped, read.skipped);
    }
    // Resolved past the longest path the platform opens: skipped too, but
    // just under it is a name.
    const std::string fits(32767 - 5, 'y');
    // The folder part "Z:\m\" takes 5 characters, so 32762 more make exactly 32767, which is kept.
    // The row in the table has 32763, makes 32768 and is skipped.
    EXPECT_EQ(1u, playlist_file::read(fits, L"Z:\\m\\list.m3u", 1252).names.size());
}

TEST(playlist_file, binary_data_gives_no_names)
{
    // A fixed sequence of bytes spread over all 256 values, as a file of
    // random bytes or a medium renamed .m3u would be: its short runs
    // between line breaks would pass for names, but for the null bytes.
    std::string bytes(1 << 20, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The arithmetic
    // is unsigned because it overflows constantly, and only unsigned overflow is defined to wrap.
    unsigned int state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, as the lowest bits of such a generator repeat after very few steps.
        b = static_cast<char>(state >> 16);
    }
    for (const wchar_t* path : {L"Z:\\m\\garbage.m3u", L"Z:\\m\\garbage.m3u8"}) {
        const playlist_file::contents read = playlist_file::read(bytes, path, 1252);
        EXPECT_TRUE(read.binary);
        // The message is evaluated only when the check fails, that is when names has an element,
        // so front() is not called on an empty vector.
        EXPECT_TRUE(read.names.empty()) << read.names.size() << " names, the first " << narrow(read.names.front());
    }
    // One null is enough; UTF-16 text with its mark is text.
    EXPECT_TRUE(playlist_file::read(std::string("a.avi\n\0b.avi\n", 13), L"Z:\\m\\x.m3u", 1252).binary);
    // Every second byte after the mark is null here, so the mark has to be honoured before nulls
    // count as a sign of binary data.
    const playlist_file::contents wide =
        playlist_file::read(std::string("\xff\xfe" "a\0.\0a\0v\0i\0", 12), L"Z:\\m\\x.m3u", 1252);
    EXPECT_FALSE(wide.binary);
    EXPECT_EQ(std::vector<std::wstring>{L"Z:\\m\\a.avi"}, wide.names);
}

} // namespace
