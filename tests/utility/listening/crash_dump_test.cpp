#include "utility/crash_dump.h"

#include "support/debug_capture.h"
#include "utility/child_process.h"
#include "utility/crash_dump_expectations.h"
#include "utility/debug_output_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace test_utility;

namespace {

std::tm utc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(crash_dump_file_name, is_directory_program_hex_pid_and_utc_stamp)
{
    struct {
        const wchar_t* directory;
        DWORD process_id;
        std::tm time;
        const wchar_t* expected;
    } const cases[] = {
        {L"C:\\Temp\\", 6700, utc(2008, 3, 3, 14, 5, 9), L"C:\\Temp\\tolvik-1a2c-20080303T140509Z.dmp"},
        // lower-case digits, no prefix, no padding
        {L"C:\\Temp\\", 8, utc(2008, 3, 3, 14, 5, 9), L"C:\\Temp\\tolvik-8-20080303T140509Z.dmp"},
        {L"C:\\Temp\\", 0xABCDEF01, utc(2008, 3, 3, 14, 5, 9), L"C:\\Temp\\tolvik-abcdef01-20080303T140509Z.dmp"},
        // every field of the stamp two digits wide, the year four
        {L"C:\\Temp\\", 6700, utc(2001, 1, 2, 3, 4, 5), L"C:\\Temp\\tolvik-1a2c-20010102T030405Z.dmp"},
        {L"C:\\Temp\\", 6700, utc(1999, 12, 31, 23, 59, 59), L"C:\\Temp\\tolvik-1a2c-19991231T235959Z.dmp"},
        {L"Z:\\tmp\\dir with space\\", 1, utc(2008, 3, 3, 0, 0, 0),
         L"Z:\\tmp\\dir with space\\tolvik-1-20080303T000000Z.dmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.expected), utility::crash_dump_file_name(c.directory, c.process_id, c.time));
}

// Points GetTempPathW of this process at another directory for one test.
class temp_directory_override {
public:
    explicit temp_directory_override(const std::wstring& directory)
    {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t old[MAX_PATH + 1] = {};
            const DWORD length = ::GetEnvironmentVariableW(name, old, MAX_PATH);
            saved.push_back({name, std::wstring(old, length), length > 0});
            ::SetEnvironmentVariableW(name, directory.c_str());
        }
    }
    ~temp_directory_override()
    {
        for (const auto& s : saved) ::SetEnvironmentVariableW(s.name, s.had ? s.value.c_str() : nullptr);
    }

private:
    struct saved_variable {
        const wchar_t* name;
        std::wstring value;
        bool had;
    };
    std::vector<saved_variable> saved;
};

TEST(crash_dump_filter, leaves_an_existing_file_of_the_same_name_alone)
{
    scratch_directory scratch;
    const std::wstring temp = scratch.make_subdirectory(L"tmp");
    temp_directory_override use_temp(temp);
    wchar_t temp_path[MAX_PATH + 1] = {};
    ASSERT_EQ(temp + L"\\", std::wstring(temp_path, ::GetTempPathW(MAX_PATH, temp_path)));

    // The names this process would use now and for the next seconds.
    const __time64_t now = ::_time64(nullptr);
    std::vector<std::wstring> existing;
    for (__time64_t second = now - 1; second <= now + 5; ++second) {
        const std::wstring name = utility::crash_dump_file_name(temp_path, ::GetCurrentProcessId(), *::_gmtime64(&second));
        HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ::WriteFile(file, "keep", 4, &written, nullptr);
        ::CloseHandle(file);
        existing.push_back(name.substr(temp.size() + 1));
    }
    std::sort(existing.begin(), existing.end());

    test_support::debug_capture capture;
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    CONTEXT context = {};
    ::RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers = {&record, &context};
    EXPECT_EQ(EXCEPTION_CONTINUE_SEARCH, utility::crash_dump_filter(&pointers));

    EXPECT_EQ(existing, file_names(temp));
    for (const std::wstring& name : existing) EXPECT_EQ("keep", read_file(temp + L"\\" + name));
    for (const std::string& line : capture.lines()) EXPECT_EQ(std::string::npos, line.find("Writing crash dump"));
}

// The ways a process of the program can fail, each run as a process of its
// own. A failure reaches the filter once the filter has created the dump
// file and announced it; writing the whole dump then takes Wine's dbghelp
// half a minute or more, so these tests end the process at that point (the
// complete dumps are checked by the slow tests).
class crash_dump_route : public ::testing::TestWithParam<const char*> {};

TEST_P(crash_dump_route, reaches_the_filter_which_creates_and_announces_the_dump)
{
    scratch_directory scratch;
    const std::wstring temp = scratch.make_subdirectory(L"tmp");
    ASSERT_TRUE(local_time_is_not_utc_under(crash_test_time_zone));

    debug_output_recorder recorder;
    ASSERT_TRUE(recorder.listening);
    const __time64_t before = ::_time64(nullptr);
    child_process child(crash_test_command(GetParam()), crash_test_options(scratch, temp));
    ASSERT_TRUE(child.created);
    const std::string line = recorder.wait_for_line(child.process_id, "Writing crash dump to: ", 30000);
    const __time64_t after = ::_time64(nullptr);
    recorder.stop();
    ASSERT_FALSE(line.empty()) << "no dump announced; exit code " << std::hex << child.exit_code() << "\n"
                               << read_file(scratch.path + L"\\stderr.txt");

    expect_dump_announcement(line, temp, child.process_id, before, after);
    child.terminate();
}

INSTANTIATE_TEST_SUITE_P(failures, crash_dump_route,
                         ::testing::Values("main-thread", "win32-thread", "std-thread", "access-violation"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Watches, on a thread of its own, for a dialogue box (a message box is a
// window of the dialogue class) of another process.
class dialogue_watch {
public:
    explicit dialogue_watch(DWORD process_id)
        : watched(process_id), watcher([this] {
              while (!stop) {
                  ::EnumWindows(&dialogue_watch::look, reinterpret_cast<LPARAM>(this));
                  ::Sleep(20);
              }
          })
    {
    }
    ~dialogue_watch() { finish(); }
    void finish()
    {
        stop = true;
        if (watcher.joinable()) watcher.join();
    }
    std::atomic<bool> seen{false};

private:
    static BOOL CALLBACK look(HWND window, LPARAM self)
    {
        dialogue_watch* watch = reinterpret_cast<dialogue_watch*>(self);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t class_name[64] = {};
        ::GetClassNameW(window, class_name, 64);
        if (owner == watch->watched && std::wstring(class_name) == L"#32770" && ::IsWindowVisible(window))
            watch->seen = true;
        return TRUE;
    }
    DWORD watched;
    std::atomic<bool> stop{false};
    std::thread watcher;
};

std::wstring window_program_command(const std::wstring& program, const char* mode)
{
    std::wstring command = L"\"" + program + L"\" ";
    for (const char* c = mode; *c != '\0'; ++c) command += static_cast<wchar_t>(*c);
    return command;
}

// A program with a window: the run-time library would show its errors in a
// box, which would hold the process until someone closes it. Every fatal
// end goes through the dump writer and shows none.
class fatal_end_of_a_window_program : public ::testing::TestWithParam<const char*> {};

TEST_P(fatal_end_of_a_window_program, writes_the_dump_and_shows_no_box)
{
    scratch_directory scratch;
    const std::wstring temp = scratch.make_subdirectory(L"tmp");
    debug_output_recorder recorder;
    ASSERT_TRUE(recorder.listening);
    const __time64_t before = ::_time64(nullptr);
    child_process child(window_program_command(program_path(TOLVIK_CRASH_TEST_WINDOW_PROGRAM), GetParam()),
                        crash_test_options(scratch, temp));
    ASSERT_TRUE(child.created);
    dialogue_watch watch(child.process_id);
    const std::string line = recorder.wait_for_line(child.process_id, "Writing crash dump to: ", 30000);
    const __time64_t after = ::_time64(nullptr);
    recorder.stop();
    watch.finish();
    EXPECT_FALSE(watch.seen) << "a box was shown";
    ASSERT_FALSE(line.empty()) << "no dump announced; exit code " << std::hex << child.exit_code();
    expect_dump_announcement(line, temp, child.process_id, before, after);
    EXPECT_EQ(std::string::npos, read_file(scratch.path + L"\\stdout.txt").find("the sender went on"));
    child.terminate();
}

INSTANTIATE_TEST_SUITE_P(failures, fatal_end_of_a_window_program,
                         ::testing::Values("main-thread", "abort", "window-procedure"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(crash_dump_filter, without_dbghelp_writes_nothing_and_ends_the_process_without_a_box)
{
    // The program runs from a directory of its own whose dbghelp.dll is no
    // library: the application directory comes first in the search, so
    // LoadLibraryW finds that file and fails (dbghelp.dll is no known DLL
    // that the system would map from its own directory). Wine's
    // WINEDLLOVERRIDES cannot do this here: a process started by another
    // Wine process does not take it from the environment it is given.
    scratch_directory scratch;
    const std::wstring temp = scratch.make_subdirectory(L"tmp");
    const std::wstring program = scratch.make_subdirectory(L"program") + L"\\crash_test_window_program.exe";
    ASSERT_TRUE(::CopyFileW(program_path(TOLVIK_CRASH_TEST_WINDOW_PROGRAM).c_str(), program.c_str(), TRUE));
    {
        std::ofstream fake((scratch.path + L"\\program\\dbghelp.dll").c_str(), std::ios::binary);
        fake << "not a library";
    }

    // The exception's code, or the fatal application exit when none was in flight.
    const struct {
        const char* mode;
        DWORD exit_code;
    } cases[] = {{"main-thread", 0x20474343}, {"abort", 0x40000015}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        debug_output_recorder recorder;
        ASSERT_TRUE(recorder.listening);
        child_process child(window_program_command(program, c.mode), crash_test_options(scratch, temp));
        ASSERT_TRUE(child.created);
        dialogue_watch watch(child.process_id);
        const bool ended = child.wait(30000);
        watch.finish();
        recorder.stop();
        EXPECT_FALSE(watch.seen) << "a box was shown";
        ASSERT_TRUE(ended) << "the process did not end";
        EXPECT_EQ(c.exit_code, child.exit_code());
        EXPECT_TRUE(file_names(temp).empty());
        for (const std::string& line : recorder.lines_of(child.process_id))
            EXPECT_EQ(std::string::npos, line.find("Writing crash dump")) << line;
    }
}

} // namespace
