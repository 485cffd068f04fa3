/*
 * Checks a manipulator that stores a pattern on a wide stream for the next std::tm written to it.
 * That write uses the pattern up, and later times fall back to %c. The tests follow the stored
 * pattern through replacement, other output in between, copyfmt and a failed write, and confirm
 * that formatting goes through the time_put facet of the stream's locale.
 */
#include "utility/time_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using utility::time_format;
using utility::operator<<;

namespace {

// Monday 3 March 2008, 14:05:09. Months and days of the year count from 0, so March is 2 and, in
// this leap year, tm_yday is 31 + 29 + 3 - 1 = 62.
std::tm sample_time()
{
    std::tm t = {};
    t.tm_year = 2008 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 3;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_wday = 1;
    t.tm_yday = 62;
    return t;
}

// What the classic locale's facet writes for the pattern.
std::wstring classic(const wchar_t* pattern)
{
    std::wostringstream stream;
    const std::tm t = sample_time();
    // Calls the facet directly, so the expected %c text is computed without the code under test.
    std::use_facet<std::time_put<wchar_t>>(stream.getloc())
        .put(std::ostreambuf_iterator<wchar_t>(stream), stream, L' ', &t, pattern, pattern + std::wcslen(pattern));
    return stream.str();
}

TEST(time_format, the_pattern_serves_the_next_time_only)
{
    const std::tm t = sample_time();
    struct {
        const char* what;
        std::function<void(std::wostream&)> write;
        std::wstring expected;
    } const cases[] = {
        {"pattern then time", [&](std::wostream& s) { s << time_format(L"%Y%m%dT%H%M%SZ") << t; },
         L"20080303T140509Z"},
        {"text between them", [&](std::wostream& s) { s << time_format(L"%H:%M") << L"at " << 7 << L' ' << t; },
         L"at 7 14:05"},
        {"the later of two patterns", [&](std::wostream& s) { s << time_format(L"%Y") << time_format(L"%m") << t; },
         L"03"},
        {"a second time without a pattern",
         [&](std::wostream& s) { s << time_format(L"%d") << t << L'|' << t; }, L"03|" + classic(L"%c")},
        {"a pattern for each time",
         [&](std::wostream& s) { s << time_format(L"%H") << t << time_format(L"%S") << t; }, L"1409"},
    };
    for (const auto& c : cases) {
        std::wostringstream stream;
        c.write(stream);
        EXPECT_EQ(c.expected, stream.str()) << c.what;
    }
}

TEST(time_format, keeps_its_own_copy_of_the_pattern)
{
    wchar_t pattern[] = L"%Y";
    std::wostringstream stream;
    stream << time_format(pattern);
    // The caller's buffer now reads %S; a stream that had kept only the pointer would write 09
    // instead of 2008.
    pattern[1] = L'S';
    stream << sample_time();
    EXPECT_EQ(L"2008", stream.str());
}

TEST(time_format, the_slot_belongs_to_one_stream)
{
    std::wostringstream first, second;
    first << time_format(L"%Y");
    // Must neither see nor use up the pattern waiting on first.
    second << sample_time();
    first << sample_time();
    EXPECT_EQ(classic(L"%c"), second.str());
    EXPECT_EQ(L"2008", first.str());
}

TEST(time_format, copyfmt_gives_the_copy_a_pattern_of_its_own)
{
    std::wostringstream target;
    target << time_format(L"%S");
    {
        std::wostringstream source;
        source << time_format(L"%Y-%m");
        target.copyfmt(source);
        // The source uses up its pattern and is destroyed before target writes, so a pattern
        // shared by the two would be spent or dangling by then.
        source << sample_time();
        EXPECT_EQ(L"2008-03", source.str());
    }
    // The source and its pattern are gone; the copy still has its own, and
    // the pattern it had before was replaced.
    target << sample_time();
    EXPECT_EQ(L"2008-03", target.str());
}

// A facet that shows it was the one used.
class marking_time_put : public std::time_put<wchar_t> {
protected:
    // put copies literal characters itself and calls this once for each conversion, so "on %Y"
    // gives "on " followed by <Y:2008>.
    iter_type do_put(iter_type out, std::ios_base&, wchar_t, const std::tm* t, char format, char) const override
    {
        const std::wstring text = L"<" + std::wstring(1, static_cast<wchar_t>(format)) + L":" +
                                  std::to_wstring(t->tm_year + 1900) + L">";
        for (wchar_t c : text) *out++ = c;
        return out;
    }
};

TEST(time_format, writes_through_the_facet_of_the_streams_locale)
{
    std::wostringstream stream;
    // The locale owns the facet by reference count and deletes it, hence no matching delete here.
    stream.imbue(std::locale(stream.getloc(), new marking_time_put));
    stream << time_format(L"on %Y") << sample_time();
    EXPECT_EQ(L"on <Y:2008>", stream.str());
}

// A stream of other character traits looks for a time_put facet writing
// to its own kind of buffer, which no standard locale carries.
struct other_traits : std::char_traits<wchar_t> {};
typedef std::basic_ostringstream<wchar_t, other_traits> other_stream;
// A different iterator type makes this a separate facet with its own id, so it has to be installed
// explicitly.
typedef std::time_put<wchar_t, std::ostreambuf_iterator<wchar_t, other_traits>> other_time_put;

TEST(time_format, a_locale_without_the_facet_throws_bad_cast)
{
    other_stream stream;
    stream << time_format(L"%Y");
    try {
        stream << sample_time();
        FAIL() << "no exception";
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ("bad cast", e.what());
    }
    EXPECT_TRUE(stream.str().empty());

    // The pattern was taken all the same; with the facet the stream works.
    stream.imbue(std::locale(stream.getloc(), new other_time_put));
    // The failed write already used up %Y, so the first time here comes out as %c and the second
    // follows its new pattern.
    stream << sample_time() << time_format(L"%Y") << sample_time();
    // The string carries other_traits, so it goes through c_str() to become a std::wstring that
    // can be compared.
    EXPECT_EQ(classic(L"%c") + L"2008", std::wstring(stream.str().c_str()));
}

} // namespace
