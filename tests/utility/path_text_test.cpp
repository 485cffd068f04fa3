/*
 * Checks the path helpers from tables of literal cases, one for joining a folder with a name and
 * one that puts each pair of strings through three comparisons. A failed row does not stop the
 * later ones, so every failure has to name its row.
 */
#include "utility/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct join_case {
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* expected;
};

TEST(path_text, puts_one_separator_between_folder_and_name)
{
    // Either slash at the folder's end counts as its separator and stays as written; a missing one
    // is added as a backslash.
    const join_case cases[] = {
        {L"Z:\\media", L"a.avi", L"Z:\\media\\a.avi"},
        // A root, and a folder written with its own separator, take none more.
        {L"Z:\\", L"a.avi", L"Z:\\a.avi"},
        {L"Z:\\media\\", L"a.avi", L"Z:\\media\\a.avi"},
        {L"Z:/media/", L"a.avi", L"Z:/media/a.avi"},
        {L"\\\\server\\share", L"a.avi", L"\\\\server\\share\\a.avi"},
        // No folder: the name alone, not a rooted "\a.avi".
        {L"", L"a.avi", L"a.avi"},
        {L"Z:\\media", L"*", L"Z:\\media\\*"},
        {L"", L"*", L"*"},
    };
    for (const join_case& c : cases)
        EXPECT_EQ(std::wstring(c.expected), utility::in_folder(c.folder, c.name))
            << testing::PrintToString(std::wstring(c.folder)) << " + " << testing::PrintToString(std::wstring(c.name));
}

// `same` implies `starts` and `ends`, but not the reverse: an empty part starts and ends "a"
// without equalling it.
struct case_case {
    const wchar_t* text;
    const wchar_t* part;
    bool starts;
    bool ends;
    bool same;
};

TEST(path_text, compares_names_without_case)
{
    // Being inside the text is not enough: "list.m3u8" ends in "m3u8", not ".m3u".
    const case_case cases[] = {
        {L"Film.SRT", L".srt", false, true, false},
        {L"Film.SRT", L"film", true, false, false},
        {L"Film.SRT", L"fILM.srt", true, true, true},
        {L"list.m3u8", L".m3u", false, false, false},
        // A part longer than the text is in it nowhere.
        {L"a.vtt", L"xa.vtt", false, false, false},
        {L"", L"", true, true, true},
        {L"a", L"", true, true, false},
    };
    for (const case_case& c : cases) {
        // The checks below compare plain bools, so the trace supplies the pair.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " / " + testing::PrintToString(std::wstring(c.part)));
        EXPECT_EQ(c.starts, utility::starts_with_ignoring_case(c.text, c.part));
        EXPECT_EQ(c.ends, utility::ends_with_ignoring_case(c.text, c.part));
        EXPECT_EQ(c.same, utility::same_ignoring_case(c.text, c.part));
    }
}

} // namespace
