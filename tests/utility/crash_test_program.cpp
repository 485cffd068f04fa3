// A process that installs the crash dump filter the way the player does and
// then fails in the way its argument names. Before failing it prints the id
// of the thread that will fail, so that a test can find it in the dump.
//
//   crash_test_program main-thread | win32-thread | std-thread | access-violation | abort | window-procedure
//
// window-procedure: a message sent from another thread, as the render
// thread sends its requests, meets a fatal error in a window's procedure.
#include "shell/window.h"
#include "utility/crash_dump.h"

#include <cstdio>
#include <cstdlib>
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

const UINT fatal_message = WM_APP + 1;

class failing_window : public window {
public:
    failing_window() : window(nullptr, nullptr, nullptr) {}
    HWND make() { return create(0, L"failing", WS_POPUP, 0, 0, 50, 50); }
    LRESULT message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == fatal_message) fail_with_runtime_error();
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }
};

int fail_in_window_procedure()
{
    failing_window w;
    HWND handle = w.make();
    if (handle == nullptr) return 4;
    std::thread sender([handle] {
        ::SendMessageW(handle, fatal_message, 0, 0);
        // Reached only when the failure was swallowed on its way.
        std::printf("the sender went on\n");
        std::fflush(stdout);
        ::PostMessageW(handle, WM_QUIT, 0, 0);
    });
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    sender.join();
    return 5;
}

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
    } else if (std::strcmp(mode, "abort") == 0) {
        report_failing_thread();
        std::abort();
    } else if (std::strcmp(mode, "window-procedure") == 0) {
        return fail_in_window_procedure();
    } else if (std::strcmp(mode, "access-violation") == 0) {
        report_failing_thread();
        *null_pointer = 1;
    } else {
        return 2;
    }
    // Reached only when the failure did not end the process.
    return 5;
}
