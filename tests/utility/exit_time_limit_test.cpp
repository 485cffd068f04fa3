#include "utility/child_process.h"

#include <gtest/gtest.h>

#include <chrono>

// A process still there when its time limit runs out is ended with the
// limit's code, whatever its threads wait for; one whose limit was stopped
// in time ends by itself, later than the limit would have ended it.
TEST(exit_time_limit, ends_the_process_only_when_it_runs_out)
{
    const struct {
        const wchar_t* argument;
        DWORD exit_code;
        const char* printed;
        std::chrono::milliseconds at_least;
    } cases[] = {
        {L"hung", 5, "started\r\n", std::chrono::milliseconds(190)},
        {L"in_time", 3, "started\r\nended by itself\r\n", std::chrono::milliseconds(440)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test_utility::narrow(c.argument));
        test_utility::scratch_directory scratch;
        test_utility::child_options options;
        options.stdout_path = scratch.path + L"\\out.txt";
        const auto started = std::chrono::steady_clock::now();
        const test_utility::child_process child(
            L"\"" + test_utility::program_path(TOLVIK_EXIT_TIME_LIMIT_PROGRAM) + L"\" " + c.argument, options);
        ASSERT_TRUE(child.created);
        ASSERT_TRUE(child.wait(30000)) << "still running after 30 s";
        EXPECT_GE(std::chrono::steady_clock::now() - started, c.at_least);
        EXPECT_EQ(c.exit_code, child.exit_code());
        EXPECT_EQ(c.printed, test_utility::read_file(options.stdout_path));
    }
}
