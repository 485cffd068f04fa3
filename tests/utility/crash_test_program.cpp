// A process that installs the crash dump filter the way the player does and
// then fails in the way its argument names. Before failing it prints the id
// of the thread that will fail, so that a test can find it in the dump.
//
//   crash_test_program main-thread | win32-thread | std-thread | access-violation
#include "utility/crash_dump.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

void report_failing_thread()
{
    std::printf("failing thread %lu\n", static_cast<unsigned long>(::GetCurrentThreadId()));
    std::fflush(stdout);
}

[[noreturn]] void fail_with_runtime_error()
{
    report_failing_thread();
    throw std::runtime_error("Could not create window");
}

DWORD WINAPI throwing_thread(void*) { fail_with_runtime_error(); }

int* volatile null_pointer = nullptr;

} // namespace

int main(int count, char** arguments)
{
    if (count != 2) return 2;
    const char* mode = arguments[1];
    utility::install_crash_dump_filter();

    if (std::strcmp(mode, "main-thread") == 0) {
        fail_with_runtime_error();
    } else if (std::strcmp(mode, "win32-thread") == 0) {
        HANDLE thread = ::CreateThread(nullptr, 0, &throwing_thread, nullptr, 0, nullptr);
        if (thread == nullptr) return 4;
        ::WaitForSingleObject(thread, INFINITE);
    } else if (std::strcmp(mode, "std-thread") == 0) {
        std::thread thread(&fail_with_runtime_error);
        thread.join();
    } else if (std::strcmp(mode, "access-violation") == 0) {
        report_failing_thread();
        *null_pointer = 1;
    } else {
        return 2;
    }
    // Reached only when the failure did not end the process.
    return 5;
}
