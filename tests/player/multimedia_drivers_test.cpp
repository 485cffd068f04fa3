#include "utility/child_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct run {
    std::unique_ptr<test_utility::child_process> process;
    std::wstring output;
    std::wstring errors;
};

} // namespace

// Each process is fresh, so its threads meet in the very first wave and
// MIDI calls.
// Under Wine, without the load, several of the 48 fault in every run.
TEST(multimedia_drivers, threads_that_meet_in_their_first_wave_and_midi_calls_after_the_load_do_not_fault)
{
    const test_utility::scratch_directory scratch;
    const std::wstring program = L"\"" + test_utility::program_path(TOLVIK_MULTIMEDIA_DRIVERS_PROGRAM) + L"\" --loaded";
    // Two at a time: threads of processes that crowd the processors seldom meet.
    for (int batch = 0; batch < 24; ++batch) {
        std::vector<run> runs(2);
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::wstring name = std::to_wstring(batch) + L"-" + std::to_wstring(i);
            test_utility::child_options options;
            options.stdout_path = scratch.path + L"\\out" + name + L".txt";
            options.stderr_path = scratch.path + L"\\err" + name + L".txt";
            runs[i].output = options.stdout_path;
            runs[i].errors = options.stderr_path;
            runs[i].process = std::make_unique<test_utility::child_process>(program, options);
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("batch " + std::to_string(batch) + ", process " + std::to_string(i));
            ASSERT_TRUE(runs[i].process->created);
            ASSERT_TRUE(runs[i].process->wait(60000)) << "still running after 60 s";
            EXPECT_EQ(0u, runs[i].process->exit_code())
                << std::hex << runs[i].process->exit_code() << ": " << test_utility::read_file(runs[i].errors);
            EXPECT_NE(std::string::npos, test_utility::read_file(runs[i].output).find("ok"));
        }
    }
}
