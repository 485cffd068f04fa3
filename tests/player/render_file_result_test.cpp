/*
 * Checks the text and the verdict that trace_render_file_result gives for a RenderFile result.
 * Each code is passed with a string stream, and both the returned bool and the exact text, newline
 * included, are compared.
 */
#include "player/render_file_result.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(render_file_result, every_result_has_its_line_and_verdict)
{
    // An empty line does not by itself mean true: 0 writes nothing and returns false, while
    // general errors such as E_POINTER and E_OUTOFMEMORY write nothing and return true. Codes
    // without a text of their own are written in hexadecimal and return false, whether they are
    // failures or successes.
    struct {
        unsigned long result;
        const char* line;
        bool raise;
    } cases[] = {
        {0x00000000, "", false},
        {0x0004022D, "Success: The Filter Graph Manager modified the filter name to avoid duplication.\n", false},
        {0x00040242, "Partial success: Some of the streams in this movie are in an unsupported format.\n", false},
        {0x00040257, "Partial success: The video was not rendered.\n", false},
        {0x00040258, "Partial success: The audio was not rendered.\n", false},
        {0x80004003, "", true},
        {0x80004004, "", true},
        {0x80004005, "", true},
        {0x8007000E, "", true},
        {0x80070057, "", true},
        {0x80040216, "Failure: An object or name was not found.\n", false},
        {0x80040217, "Failure: No combination of intermediate filters could be found to make the connection.\n", false},
        {0x80040218, "Failure: No combination of filters could be found to render the stream.\n", false},
        {0x8004022E, "Failure: A time-out has expired.\n", false},
        {0x8004022F, "Failure: The file format is invalid.\n", false},
        {0x80040240, "Failure: The media type of this file is not recognized.\n", false},
        {0x80040241, "Failure: The source filter for this file could not be loaded.\n", false},
        {0x80040265, "Failure: Cannot play back the file: the format is not supported.\n", false},
        {0x80070002, "Unknown error: 80070002\n", false},
        {0x00000001, "Unknown error: 1\n", false},
    };
    for (const auto& c : cases) {
        // A new stream for each row, so that only its own text is compared.
        std::ostringstream out;
        EXPECT_EQ(c.raise, trace_render_file_result(out, static_cast<HRESULT>(c.result))) << std::hex << c.result;
        EXPECT_EQ(c.line, out.str()) << std::hex << c.result;
    }
}

TEST(render_file_result, the_unknown_line_sets_the_base_back_to_decimal)
{
    std::ostringstream out;
    trace_render_file_result(out, static_cast<HRESULT>(0x80070002));
    // 15 would come out as "f" if the stream were left in hexadecimal.
    out << 15;
    EXPECT_EQ("Unknown error: 80070002\n15", out.str());
}

} // namespace
