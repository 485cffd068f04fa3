// Reading SubRip and WebVTT files: each format rule, each encoding and each
// kind of bad file, from small fixtures.
#include "player/subtitle_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// File times count in units of 100 ns, so a millisecond is 10,000 of them. Expected values are
// written in milliseconds and multiplied by this before they are compared: 2500 becomes
// 25,000,000.
const std::int64_t ms = 10000;
// Passed to every read, so that bytes which are not UTF-8 decode alike on every machine. In 1252
// the byte 0x80 is the euro sign, which one of the encoding cases relies on.
const UINT latin1_code_page = 1252;

// Times are in milliseconds here and are scaled in expect_cues. The text is a borrowed pointer,
// which the wide literals in the tables outlive.
struct expected_cue {
    std::int64_t start_ms;
    std::int64_t end_ms;
    const wchar_t* text;
    bool top;
};

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c < 0x80) out += static_cast<char>(c);
        else out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

// Writes the units of the string as they are, two bytes each, without checking surrogates. That
// lets a case put a lone half of a pair into the file bytes. The unit 0x00e9 becomes e9 00 in
// little endian and 00 e9 in big endian.
std::string utf16(const std::wstring& text, bool big_endian)
{
    // The byte order mark U+FEFF in the chosen order. Neither byte is zero, so the literal
    // converts to a string whole.
    std::string out = big_endian ? "\xfe\xff" : "\xff\xfe";
    for (wchar_t c : text) {
        const char high = static_cast<char>((c >> 8) & 0xff), low = static_cast<char>(c & 0xff);
        // Appended one char at a time because ASCII text has a zero high byte, which would end a C
        // string.
        out += big_endian ? high : low;
        out += big_endian ? low : high;
    }
    return out;
}

// Compares cue by cue, in order, so sorting is checked as well. It returns void because ASSERT_EQ
// needs that.
void expect_cues(const subtitles::reading& got, const std::vector<expected_cue>& expected, const std::string& name)
{
    // A wrong count leaves only this function: the loop below would index past the shorter list,
    // while the caller still goes on to its next case.
    ASSERT_EQ(expected.size(), got.cues.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].start_ms * ms, got.cues[i].start) << name << " cue " << i;
        EXPECT_EQ(expected[i].end_ms * ms, got.cues[i].end) << name << " cue " << i;
        EXPECT_EQ(narrow(expected[i].text), narrow(got.cues[i].text)) << name << " cue " << i;
        EXPECT_EQ(expected[i].top, got.cues[i].top) << name << " cue " << i;
    }
}

// One table row for each rule, with the name in every message, so that a failure tells which row
// broke and the other rows still run.
TEST(subtitle_reader, reads_each_format_rule)
{
    const struct {
        const char* name;
        std::string bytes;
        // Decided by the content: read is given bytes and a code page but no file name, so a
        // WEBVTT header alone makes a .srt count as WebVTT.
        bool webvtt;
        // Zero in every row. Header text and NOTE, STYLE and REGION blocks are passed over without
        // being counted as cues that failed to read.
        std::size_t skipped;
        // In the order expected after sorting by start. Where two cues start together, as with the
        // two at 1000 ms, the one earlier in the file comes first even if it ends later.
        std::vector<expected_cue> cues;
    } cases[] = {
        {"SubRip", "1\n00:00:01,000 --> 00:00:02,500\nHello\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n", false,
         0, {{1000, 2500, L"Hello", false}, {3000, 4000, L"Two\nlines", false}}},
        {"SubRip with CR LF",
         "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\nB\r\n\r\n2\r\n00:00:02,000 --> 00:00:03,000\r\nC\r\n",
         false, 0, {{1000, 2000, L"A\nB", false}, {2000, 3000, L"C", false}}},
        {"SubRip with CR", "1\r00:00:01,000 --> 00:00:02,000\rA\rB\r\r2\r00:00:02,000 --> 00:00:03,000\rC", false, 0,
         {{1000, 2000, L"A\nB", false}, {2000, 3000, L"C", false}}},
        {"SubRip without a blank line at the end", "1\n00:00:01,000 --> 00:00:02,000\nlast", false, 0,
         {{1000, 2000, L"last", false}}},
        {"SubRip with blanks around and many blank lines",
         "\n\n  \n1\n 00:00:01,000  -->  00:00:02,000 \n  x  \n \n\n\n",
         false, 0, {{1000, 2000, L"x", false}}},
        {"SubRip without cue numbers", "00:00:01,000 --> 00:00:02,000\nno number\n", false, 0,
         {{1000, 2000, L"no number", false}}},
        {"SubRip hours beyond ten", "1\n12:34:56,789 --> 12:34:57,000\nlate\n", false, 0,
         {{((12 * 60 + 34) * 60 + 56) * 1000 + 789, ((12 * 60 + 34) * 60 + 57) * 1000, L"late", false}}},
        {"WebVTT", "WEBVTT\n\n00:01.000 --> 00:02.000\nshort times\n\n01:00:00.000 --> 01:00:01.000\nlong\n", true, 0,
         {{1000, 2000, L"short times", false}, {3600000, 3601000, L"long", false}}},
        {"WebVTT header text, identifiers and settings", "WEBVTT - a title\nKind: captions\n\nintro\n"
         "00:00:01.000 --> 00:00:02.000 align:start position:10% line:0\nfirst\n", true, 0,
         {{1000, 2000, L"first", false}}},
        {"WebVTT NOTE, STYLE and REGION blocks",
         "WEBVTT\n\nNOTE this --> is not a cue\n\nSTYLE\n::cue { color: red }\n\nREGION\nid:r\n\n"
         "00:01.000 --> 00:02.000\nkept\n\nNOTE\n00:03.000 --> 00:04.000\nin a note\n",
         true, 0, {{1000, 2000, L"kept", false}}},
        {"WebVTT tags, entities and voice",
         "WEBVTT\n\n00:01.000 --> 00:02.000\n<v Anna>Hi</v> &amp; <c.loud>bye</c> &lt;3&gt;\n"
         "<00:01.500>later&nbsp;on\n", true, 0, {{1000, 2000, L"Hi & bye <3>\nlater on", false}}},
        {"Fractions of one and two digits", "1\n00:00:01,5 --> 00:00:02,25\nx\n", false, 0,
         {{1500, 2250, L"x", false}}},
        {"Times without fractions", "1\n00:00:01 --> 00:00:02\nx\n", false, 0, {{1000, 2000, L"x", false}}},
        // Italic, bold and underline are dropped: the picture shows plain text.
        {"SubRip markup dropped", "1\n00:00:01,000 --> 00:00:02,000\n<i>it</i> <b>bo</b> <U>un</U> "
         "<font color=\"#ff0000\" face=\"x\">red</font>\n", false, 0, {{1000, 2000, L"it bo un red", false}}},
        {"Less-than that opens no tag", "1\n00:00:01,000 --> 00:00:02,000\na < b and c <3 and <x\n", false, 0,
         {{1000, 2000, L"a < b and c <3 and <x", false}}},
        {"Overrides dropped", "1\n00:00:01,000 --> 00:00:02,000\n{\\i1}tilted{\\i0} {\\c&H00FF00&}green {not one}\n",
         false, 0, {{1000, 2000, L"tilted green {not one}", false}}},
        {"{\\an8} puts the cue at the top", "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}up here\n\n"
         "2\n00:00:02,000 --> 00:00:03,000\n{\\pos(10,10)\\an7}up too\n\n"
         "3\n00:00:03,000 --> 00:00:04,000\n{\\an2}down\n",
         false, 0, {{1000, 2000, L"up here", true}, {2000, 3000, L"up too", true}, {3000, 4000, L"down", false}}},
        {"A line of markup only is no line", "1\n00:00:01,000 --> 00:00:02,000\n<i></i>\ntext\n", false, 0,
         {{1000, 2000, L"text", false}}},
        {"Control characters go, tabs are blanks", "1\n00:00:01,000 --> 00:00:02,000\na\x01\x7f" "b\tc\n", false, 0,
         {{1000, 2000, L"ab c", false}}},
        {"Cues out of order are sorted, ties keep the file's order",
         "3\n00:00:05,000 --> 00:00:06,000\nthird\n\n1\n00:00:01,000 --> 00:00:09,000\nfirst\n\n"
         "2\n00:00:01,000 --> 00:00:02,000\nsecond\n",
         false, 0, {{1000, 9000, L"first", false}, {1000, 2000, L"second", false}, {5000, 6000, L"third", false}}},
        {"A .srt that is really WebVTT", "WEBVTT\n\n1\n00:00:01.000 --> 00:00:02.000\nvtt\n", true, 0,
         {{1000, 2000, L"vtt", false}}},
        {"A .vtt that is really SubRip", "1\n00:00:01,000 --> 00:00:02,000\nsrt\n", false, 0,
         {{1000, 2000, L"srt", false}}},
    };
    for (const auto& c : cases) {
        const subtitles::reading got = subtitles::read(c.bytes, latin1_code_page);
        EXPECT_EQ(c.webvtt, got.webvtt) << c.name;
        EXPECT_EQ(c.skipped, got.skipped) << c.name;
        EXPECT_FALSE(got.binary) << c.name;
        expect_cues(got, c.cues, c.name);
    }
}

TEST(subtitle_reader, a_mark_or_valid_utf8_decides_the_encoding)
{
    // Mixes characters of one to four UTF-8 bytes. The last lies outside the 16-bit range, so it
    // is a surrogate pair in UTF-16 and tests that pairs are joined or kept correctly.
    const std::wstring text = L"1\n00:00:01,000 --> 00:00:02,000\nd\u00e9j\u00e0 \u65e5\u672c \U0001F600\n";
    const std::wstring expected = L"d\u00e9j\u00e0 \u65e5\u672c \U0001F600";
    const struct {
        const char* name;
        std::string bytes;
        // Points into the string above or at a literal, so that string has to be declared before
        // the table and stay unchanged.
        const wchar_t* expected;
    } cases[] = {
        {"UTF-8 with its mark",
         "\xef\xbb\xbf"
         "1\n00:00:01,000 --> 00:00:02,000\nd\xc3\xa9j\xc3\xa0 \xe6\x97\xa5\xe6\x9c\xac "
         "\xf0\x9f\x98\x80\n", expected.c_str()},
        {"UTF-8 without one", "1\n00:00:01,000 --> 00:00:02,000\nd\xc3\xa9j\xc3\xa0 \xe6\x97\xa5\xe6\x9c\xac "
         "\xf0\x9f\x98\x80\n", expected.c_str()},
        {"UTF-16 LE", utf16(text, false), expected.c_str()},
        {"UTF-16 BE", utf16(text, true), expected.c_str()},
        // Not valid UTF-8: the ANSI code page (here 1252).
        {"ANSI", "1\n00:00:01,000 --> 00:00:02,000\nd\xe9j\xe0 \x80\n", L"d\u00e9j\u00e0 \u20ac"},
        {"Invalid UTF-8 is ANSI", "1\n00:00:01,000 --> 00:00:02,000\n\xc3\xa9 \xc3\n", L"\u00c3\u00a9 \u00c3"},
        {"Lone surrogates", utf16(L"1\n00:00:01,000 --> 00:00:02,000\na\xd800" L"b\xdc00" L"c\xd83d\n", false),
         L"a\xfffd" L"b\xfffd" L"c\xfffd"},
    };
    for (const auto& c : cases) {
        const subtitles::reading got = subtitles::read(c.bytes, latin1_code_page);
        // Ends the whole test on failure, since the next line reads the first cue.
        ASSERT_EQ(1u, got.cues.size()) << c.name;
        EXPECT_EQ(narrow(c.expected), narrow(got.cues[0].text)) << c.name;
    }
}

// Each row states how many cues survive among the bad ones, so a bad cue must not take its good
// neighbours with it.
TEST(subtitle_reader, skips_the_cues_it_cannot_read)
{
    const struct {
        const char* name;
        std::string bytes;
        std::size_t cues;
        std::size_t skipped;
        std::size_t first_line;
    } cases[] = {
        {"Empty", "", 0, 0, 0},
        {"Blank lines only", "\n\r\n\r\n  \n", 0, 0, 0},
        {"An end before its start",
         "1\n00:00:05,000 --> 00:00:04,000\nback\n\n2\n00:00:05,000 --> 00:00:06,000\nok\n", 1,
         1, 1},
        {"An end at its start", "1\n00:00:05,000 --> 00:00:05,000\nnone\n", 0, 1, 1},
        {"Negative times", "1\n-00:00:01,000 --> 00:00:02,000\nx\n\n2\n00:00:01,000 --> -00:00:02,000\ny\n", 0, 2, 1},
        {"At or beyond 100 hours", "1\n100:00:00,000 --> 100:00:01,000\nx\n\n2\n99:59:59,000 --> 99:59:59,999\nin\n"
         "\n3\n99:00:00,000 --> 1000:00:00,000\nout\n", 1, 2, 1},
        {"Minutes or seconds of 60",
         "1\n00:60:00,000 --> 00:61:00,000\nx\n\n2\n00:00:60,000 --> 00:00:61,000\ny\n", 0, 2,
         1},
        {"Not times", "1\nsoon --> later\nx\n\n2\n00:00:01,000 -->\ny\n\n3\n00:00:01,0000 --> 00:00:02,000\nz\n"
         "\n4\n1:2:3:4,000 --> 00:00:02,000\nw\n", 0, 4, 1},
        {"No times", "1\nhello\nthere\n\n2\n00:00:01,000 --> 00:00:02,000\nok\n", 1, 1, 1},
        {"No text", "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\n<i></i>\n\n"
         "3\n00:00:05,000 --> 00:00:06,000\nok\n", 1, 2, 1},
        {"The first skipped is named by its line", "1\n00:00:01,000 --> 00:00:02,000\nok\n\n2\nxx --> yy\nbad\n", 1, 1,
         5},
        {"Digits past any time", "1\n99999999999999999999:00:00,000 --> 00:00:01,000\nx\n", 0, 1, 1},
    };
    for (const auto& c : cases) {
        const subtitles::reading got = subtitles::read(c.bytes, latin1_code_page);
        EXPECT_EQ(c.cues, got.cues.size()) << c.name;
        EXPECT_EQ(c.skipped, got.skipped) << c.name;
        EXPECT_EQ(c.first_line, got.first_skipped_line) << c.name;
        // A reason must be present exactly when something was skipped, never for a clean read.
        EXPECT_EQ(c.skipped > 0, !got.first_skipped_reason.empty()) << c.name;
    }
}

TEST(subtitle_reader, binary_garbage_gives_no_cues)
{
    std::string garbage;
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 100000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator depends on; a signed type
        // would overflow with undefined behaviour.
        seed = seed * 1664525 + 1013904223;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        garbage += static_cast<char>(seed >> 24);
    }
    const subtitles::reading got = subtitles::read(garbage, latin1_code_page);
    // Among 100,000 such bytes some 390 are expected to be null, and those mark the input as
    // binary.
    EXPECT_TRUE(got.binary);
    EXPECT_TRUE(got.cues.empty());
    // Without a null the garbage is text of no cue.
    for (char& c : garbage)
        if (c == '\0') c = 'x';
    // Only the absence of cues is required now; the binary flag is left open.
    EXPECT_TRUE(subtitles::read(garbage, latin1_code_page).cues.empty());
}

// Inputs made to cost time or memory: each is cut to the bounds, and read
// in one pass.
TEST(subtitle_reader, large_inputs_are_bounded)
{
    // The default limits. The expectations use its fields, so they follow a change of most
    // defaults.
    const subtitles::limits bounds;
    const std::string timing = "00:00:01,000 --> 00:00:02,000\n";
    const auto start = std::chrono::steady_clock::now();

    // Lines of 100,000 characters, markup openings without their ends among them.
    std::string long_lines = "1\n" + timing + std::string(100000, 'a') + "\n";
    // Neither the brace nor the angle bracket is ever closed. A parser that searched the rest of
    // the line for an end at each of the 50,000 openings would take quadratic time.
    for (int i = 0; i < 50000; ++i) long_lines += "{\\<i";
    long_lines += "\n";
    subtitles::reading got = subtitles::read(long_lines, latin1_code_page);
    ASSERT_EQ(1u, got.cues.size());
    // Both lines were shortened, yet the count is 1: it counts cues, not lines.
    EXPECT_EQ(1u, got.cut);
    const std::wstring& text = got.cues[0].text;
    // Two full lines and the line break between them. The unclosed openings therefore stay as
    // text.
    EXPECT_EQ(bounds.characters_per_line * 2 + 1, text.size());
    EXPECT_EQ(std::wstring(bounds.characters_per_line, L'a'), text.substr(0, bounds.characters_per_line));

    // A cue of 5,000 lines keeps its first lines.
    std::string many_lines = "1\n" + timing;
    for (int i = 0; i < 5000; ++i) many_lines += "line " + std::to_string(i) + "\n";
    got = subtitles::read(many_lines, latin1_code_page);
    ASSERT_EQ(1u, got.cues.size());
    EXPECT_EQ(1u, got.cut);
    // A cue of n lines has n - 1 line breaks.
    EXPECT_EQ(bounds.lines_per_cue - 1, static_cast<std::size_t>(std::count(got.cues[0].text.begin(),
                                                                             got.cues[0].text.end(), L'\n')));
    EXPECT_EQ(0u, got.cues[0].text.find(L"line 0\nline 1\n"));

    // More cues than are kept: the rest are skipped and counted.
    subtitles::limits few = bounds;
    few.cues = 3;
    std::string five;
    for (int i = 0; i < 5; ++i) five += timing + "x\n\n";
    got = subtitles::read(five, latin1_code_page, few);
    EXPECT_EQ(3u, got.cues.size());
    EXPECT_EQ(2u, got.skipped);

    // Beyond the bytes read: the whole lines before the limit.
    subtitles::limits small = bounds;
    small.bytes = 100;
    std::string big;
    for (int i = 0; i < 1000; ++i) big += timing + "x\n\n";
    got = subtitles::read(big, latin1_code_page, small);
    // 33 bytes each: the limit falls in the fourth's times, which are not read as a cue.
    EXPECT_EQ(3u, got.cues.size());
    // Bytes 1 to 99 hold three whole cues and byte 100 is the first digit of the fourth. That
    // partial line is dropped without counting as a skipped cue.
    EXPECT_EQ(0u, got.skipped);

    // 50 MB of text reads its first 16 MB.
    std::string huge;
    huge.reserve(50u << 20);
    while (huge.size() < 50u << 20) huge += timing + "some text of a cue\n\n";
    got = subtitles::read(huge, latin1_code_page);
    // A cue here is 50 bytes, so 16 MB holds about 335,000 of them. The limit on cues is reached
    // before the bytes run out, which is why some are also skipped.
    EXPECT_EQ(bounds.cues, got.cues.size());
    EXPECT_GT(got.skipped, 0u);

    const auto spent = std::chrono::steady_clock::now() - start;
    // Covers building the inputs as well as all the reads. The cast drops the fraction, so the
    // test fails from 20 full seconds on.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(spent).count(), 20);
}

TEST(subtitle_reader, reads_times_of_both_formats)
{
    // 100 hours in units of 100 ns. The LL makes the whole product 64-bit, as 3.6e12 does not fit
    // in 32 bits. The bound is exclusive: 99:59:59,999 reads and 100:00:00,000 does not.
    const std::int64_t latest = 100LL * 3600 * 10000000;
    const struct {
        const wchar_t* text;
        bool reads;
        // Compared only where the text reads. A fraction is decimal, so 1:02:03,4 is 3723 s and
        // 400 ms, or 3723400. Hours may be absent, but minutes may not: 00:01 is one second and 01
        // is no time.
        std::int64_t time_ms;
    } cases[] = {
        {L"00:00:01,000", true, 1000},  {L"00:00:01.000", true, 1000}, {L"01:02.003", true, 62003},
        {L"1:02:03,4", true, 3723400},  {L"99:59:59,999", true, 359999999}, {L"100:00:00,000", false, 0},
        {L"-00:00:01,000", false, 0},   {L"00:01", true, 1000},          {L"01", false, 0},
        {L"00:00:01,", false, 0},       {L"00:00:01,1234", false, 0},    {L"00:00:1a,000", false, 0},
        {L"", false, 0},                {L"00::01,000", false, 0},       {L"1000:00:00,000", false, 0},
    };
    for (const auto& c : cases) {
        const std::wstring text = c.text;
        std::int64_t time = -1;
        // Takes a begin and end pointer, so the text has to be a named string that lives through
        // the call. The empty row passes an empty range.
        EXPECT_EQ(c.reads, subtitles::parse_time(text.data(), text.data() + text.size(), latest, time))
            << narrow(text);
        if (c.reads) EXPECT_EQ(c.time_ms * ms, time) << narrow(text);
    }
}

} // namespace
