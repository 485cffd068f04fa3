#include "utility/debug_stream.h"

#include "support/debug_capture.h"

#include <gtest/gtest.h>

#include <thread>

using test_support::debug_capture;

namespace {

TEST(debug_stream, each_flushed_line_is_one_call)
{
    debug_capture capture;
    utility::dout << "first " << 42 << std::endl;
    utility::dout << "second" << std::endl;
    EXPECT_EQ((std::vector<std::string>{"first 42\n", "second\n"}), capture.texts());
}

TEST(debug_stream, unflushed_text_waits_for_the_next_flush)
{
    debug_capture capture;
    utility::debugostringstream stream;
    stream << "held back ";
    EXPECT_TRUE(capture.texts().empty());
    stream << "until now" << std::endl;
    EXPECT_EQ((std::vector<std::string>{"held back until now\n"}), capture.texts());
}

TEST(debug_stream, unflushed_text_is_emitted_at_destruction)
{
    debug_capture capture;
    {
        utility::wdebugostringstream stream;
        stream << L"left over";
        EXPECT_TRUE(capture.texts().empty());
    }
    EXPECT_EQ((std::vector<std::string>{"left over"}), capture.texts());
}

TEST(debug_stream, a_zero_character_ends_the_text)
{
    debug_capture capture;
    utility::dout << "visible" << '\0' << "hidden" << std::endl;
    EXPECT_EQ((std::vector<std::string>{"visible"}), capture.texts());
}

TEST(debug_stream, wide_text_reaches_the_debugger)
{
    debug_capture capture;
    utility::wdout << L"Writing crash dump to: C:\\temp\\x.dmp" << std::endl;
    EXPECT_EQ((std::vector<std::string>{"Writing crash dump to: C:\\temp\\x.dmp\n"}), capture.texts());
}

TEST(debug_capture, lines_from_several_threads_arrive_whole)
{
    debug_capture capture;
    const int threads = 4, per_thread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i) {
                // A stream of each width per thread.
                utility::debugostringstream narrow;
                narrow << "thread " << t << " line " << i << " narrow" << std::endl;
                utility::wdebugostringstream wide;
                wide << L"thread " << t << L" line " << i << L" wide" << std::endl;
            }
        });
    for (std::thread& w : writers) w.join();
    std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(size_t(threads * per_thread * 2), lines.size());
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < per_thread; ++i) {
            std::string prefix = "thread " + std::to_string(t) + " line " + std::to_string(i);
            EXPECT_GE(test_support::find_line(lines, prefix + " narrow"), 0);
            EXPECT_GE(test_support::find_line(lines, prefix + " wide"), 0);
        }
}

} // namespace
