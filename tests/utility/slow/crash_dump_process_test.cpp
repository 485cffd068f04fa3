// A failing process of the program leaves one complete full-memory dump.
// Wine's dbghelp took 30 to 110 s here to write one of a small process
// (about 100 MB), hence a program of its own with a long time-out.
#include "utility/child_process.h"
#include "utility/crash_dump_expectations.h"
#include "utility/debug_output_recorder.h"

#include <dbghelp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace test_utility;

namespace {

const DWORD cxx_exception_code = 0x20474343;

// A dump file mapped for reading.
class mapped_file {
public:
    explicit mapped_file(const std::wstring& path)
    {
        file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER length = {};
        ::GetFileSizeEx(file, &length);
        size = static_cast<std::size_t>(length.QuadPart);
        mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping != nullptr) base = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    }
    ~mapped_file()
    {
        if (base != nullptr) ::UnmapViewOfFile(base);
        if (mapping != nullptr) ::CloseHandle(mapping);
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    }
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;

    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    void* base = nullptr;
    std::size_t size = 0;
};

class crash_dump_process : public ::testing::TestWithParam<const char*> {};

TEST_P(crash_dump_process, an_uncaught_runtime_error_leaves_one_full_memory_dump)
{
    scratch_directory scratch;
    const std::wstring temp = scratch.make_subdirectory(L"tmp");
    ASSERT_TRUE(local_time_is_not_utc_under(crash_test_time_zone));

    debug_output_recorder recorder;
    ASSERT_TRUE(recorder.listening);
    const __time64_t before = ::_time64(nullptr);
    child_process child(crash_test_command(GetParam()), crash_test_options(scratch, temp));
    ASSERT_TRUE(child.created);
    const std::string line = recorder.wait_for_line(child.process_id, "Writing crash dump to: ", 60000);
    const __time64_t after = ::_time64(nullptr);
    recorder.stop();
    ASSERT_FALSE(line.empty()) << read_file(scratch.path + L"\\stderr.txt");
    const std::wstring name = expect_dump_announcement(line, temp, child.process_id, before, after);
    ASSERT_FALSE(name.empty());

    ASSERT_TRUE(child.wait(600000)) << "the dump was not finished in ten minutes";
    // The filter's verdict 1 ends the process with the exception's code.
    EXPECT_EQ(cxx_exception_code, child.exit_code());
    EXPECT_EQ(std::vector<std::wstring>{name}, file_names(temp));

    mapped_file dump(temp + L"\\" + name);
    ASSERT_NE(nullptr, dump.base);
    ASSERT_GE(dump.size, sizeof(MINIDUMP_HEADER));
    EXPECT_EQ(0, std::memcmp(dump.base, "MDMP", 4));
    const MINIDUMP_HEADER* header = static_cast<const MINIDUMP_HEADER*>(dump.base);
    EXPECT_EQ(static_cast<ULONG64>(MiniDumpWithFullMemory), header->Flags & MiniDumpWithFullMemory);

    // The exception handed to the filter, on the thread that failed.
    const std::string output = read_file(scratch.path + L"\\stdout.txt");
    unsigned long failing_thread = 0;
    ASSERT_EQ(1, std::sscanf(output.c_str(), "failing thread %lu", &failing_thread)) << output;
    MINIDUMP_DIRECTORY* directory = nullptr;
    void* stream = nullptr;
    ULONG stream_size = 0;
    ASSERT_TRUE(::MiniDumpReadDumpStream(dump.base, ExceptionStream, &directory, &stream, &stream_size));
    const MINIDUMP_EXCEPTION_STREAM* exception = static_cast<const MINIDUMP_EXCEPTION_STREAM*>(stream);
    EXPECT_EQ(failing_thread, exception->ThreadId);
    EXPECT_EQ(cxx_exception_code, exception->ExceptionRecord.ExceptionCode);

    // Full memory: the process's memory in one 64-bit list.
    ASSERT_TRUE(::MiniDumpReadDumpStream(dump.base, Memory64ListStream, &directory, &stream, &stream_size));
    EXPECT_LT(0u, static_cast<const MINIDUMP_MEMORY64_LIST*>(stream)->NumberOfMemoryRanges);
}

// The main thread reaches the filter through std::terminate, another
// thread through the system's unhandled-exception handling.
INSTANTIATE_TEST_SUITE_P(failures, crash_dump_process, ::testing::Values("main-thread", "win32-thread"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
