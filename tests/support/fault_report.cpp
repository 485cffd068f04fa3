/*
 * Turns a crash, an abort or a hang into one line naming the current input, then ends the process.
 * A vectored handler catches the faults, a signal handler the abort, and a watchdog thread looks
 * for a progress counter that stands still. All of them read one file-level state, which must be
 * set up before they start and stay intact until they stop.
 */
#include "support/fault_report.h"

#include <windows.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>

namespace test_support {
namespace {

struct report_state {
    // A fixed buffer, so reporting needs no string object after a fault.
    char input[512];
    const void* guard_begin;
    const void* guard_end;
    volatile LONG progress;
    DWORD limit_ms;
    HANDLE stop;
    HANDLE watchdog;
    void* handler;
};

typedef void (*signal_handler)(int);
typedef signal_handler (*signal_function)(int, signal_handler);

report_state state;

[[noreturn]] void end_process(const char* what)
{
    std::fprintf(stderr, "FAULT: %s; input: %s\n", what, state.input);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    // Keeps the promise not to return should TerminateProcess come back before the process has
    // ended.
    for (;;) ::Sleep(INFINITE);
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    switch (record.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: {
        const void* address = record.NumberParameters >= 2
                                  ? reinterpret_cast<const void*>(record.ExceptionInformation[1])
                                  : nullptr;
        const auto* a = static_cast<const char*>(address);
        // The range is half open: an address equal to guard_end is a plain access violation. A
        // null start means no guard is set.
        if (state.guard_begin != nullptr && a >= static_cast<const char*>(state.guard_begin) &&
            a < static_cast<const char*>(state.guard_end))
            end_process("read past the block");
        end_process("access violation");
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO: end_process("integer division by zero");
    case EXCEPTION_STACK_OVERFLOW: end_process("stack overflow");
    // Other codes, C++ exceptions among them, go on to their usual handlers.
    default: return EXCEPTION_CONTINUE_SEARCH;
    }
}

// An assertion in a library the code calls ends in abort, through this
// program's C runtime or the universal one (which Wine's own DLLs use).
void on_abort(int) { end_process("abort"); }

void catch_abort(bool on)
{
    std::signal(SIGABRT, on ? on_abort : SIG_DFL);
    // Kept loaded: a library loaded later would otherwise see a fresh copy.
    if (HMODULE universal = ::LoadLibraryW(L"ucrtbase.dll")) {
        // Each C runtime keeps its own signal table, so the handler is set in this one as well.
        if (auto set = reinterpret_cast<signal_function>(::GetProcAddress(universal, "signal")))
            set(SIGABRT, on ? on_abort : SIG_DFL);
    }
}

DWORD WINAPI watch(void*)
{
    LONG seen = state.progress;
    DWORD quiet = 0;
    const DWORD step = 250;
    // Wakes every 250 ms until stop is set. At the default 20 seconds, 80 quiet steps in a row
    // reach the 20000 ms limit.
    while (::WaitForSingleObject(state.stop, step) == WAIT_TIMEOUT) {
        const LONG now = state.progress;
        if (now != seen) {
            seen = now;
            quiet = 0;
        } else if ((quiet += step) >= state.limit_ms) {
            end_process("no progress within the time limit");
        }
    }
    return 0;
}

} // namespace

fault_report::fault_report(std::chrono::seconds limit)
{
    state = report_state{};
    state.limit_ms = static_cast<DWORD>(limit.count() * 1000);
    state.stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    state.handler = ::AddVectoredExceptionHandler(1, on_exception);
    catch_abort(true);
    state.watchdog = ::CreateThread(nullptr, 0, watch, nullptr, 0, nullptr);
}

fault_report::~fault_report()
{
    if (state.handler != nullptr) ::RemoveVectoredExceptionHandler(state.handler);
    catch_abort(false);
    ::SetEvent(state.stop);
    // The thread is joined before the state is cleared; otherwise it could read a limit of 0 and
    // report a hang.
    if (state.watchdog != nullptr) {
        ::WaitForSingleObject(state.watchdog, INFINITE);
        ::CloseHandle(state.watchdog);
    }
    ::CloseHandle(state.stop);
    state = report_state{};
}

void fault_report::input(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 511 characters and a null. The counter is raised after it, which
    // restarts the watchdog's quiet time.
    std::vsnprintf(state.input, sizeof state.input, format, arguments);
    va_end(arguments);
    ::InterlockedIncrement(&state.progress);
}

const char* fault_report::text() const { return state.input; }

void fault_report::guard(const void* begin, const void* end)
{
    state.guard_begin = begin;
    state.guard_end = end;
}

} // namespace test_support
