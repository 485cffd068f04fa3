#include "utility/crash_dump.h"

#include "utility/debug_stream.h"
#include "utility/scope_guard.h"
#include "utility/time_format.h"

#include <dbghelp.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>

namespace utility {
namespace {

typedef decltype(&::MiniDumpWriteDump) write_dump_function;

static_assert(sizeof(MINIDUMP_EXCEPTION_INFORMATION) == 16, "packed to 4 bytes");

// The exception code of a C++ throw as the filter receives it when one
// does reach it (GCC's own, or MSVC's), and the platform's "fatal
// application exit" for an end with no exception in flight.
#if defined(_MSC_VER)
const DWORD cxx_exception_code = 0xE06D7363;
#else
const DWORD cxx_exception_code = 0x20474343;
#endif
const DWORD fatal_app_exit_code = 0x40000015;

// The thread that is ending the process, or 0.
volatile LONG ending_thread = 0;

// Hands the filter an exception of its own, with the context of the calling
// thread, whose stack still holds the failure, then ends the process with
// the code whether or not a dump was written: never through the run-time
// library's own way out, which shows a "Runtime error" box in a program
// with a window and writes no dump.
[[noreturn]] void end_through_filter(DWORD code)
{
    // One thread writes the dump; any other that fails meanwhile waits for
    // the process to end, and the writer failing again ends it at once.
    const LONG self = static_cast<LONG>(::GetCurrentThreadId());
    const LONG writer = ::InterlockedCompareExchange(&ending_thread, self, 0);
    if (writer == self) ::TerminateProcess(::GetCurrentProcess(), code);
    if (writer != 0) {
        for (;;) ::Sleep(INFINITE);
    }

    CONTEXT context = {};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = code;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
#if defined(_M_X64) || defined(__x86_64__)
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
#else
    record.ExceptionAddress = UTILITY_RETURN_ADDRESS();
#endif
    EXCEPTION_POINTERS pointers = {&record, &context};
    crash_dump_filter(&pointers);
    // As the system does after a filter accepts an exception.
    ::TerminateProcess(::GetCurrentProcess(), code);
    for (;;) ::Sleep(INFINITE);
}

// std::terminate: an exception that no frame catches (with mingw on the
// main thread and in every std::thread it never reaches the filter), one
// leaving a noexcept function, or the window procedure's barrier. Nothing
// has been unwound past the frame that gave up.
[[noreturn]] void terminate_through_filter()
{
    end_through_filter(std::current_exception() ? cxx_exception_code : fatal_app_exit_code);
}

// abort, from the program or from a library: the run-time library raises
// SIGABRT before it ends the process.
void abort_through_filter(int) { end_through_filter(fatal_app_exit_code); }

} // namespace

std::wstring crash_dump_file_name(const wchar_t* directory, DWORD process_id, const std::tm& utc_time)
{
    std::wostringstream name;
    name << directory << L"tolvik-" << std::hex << process_id << L"-" << time_format(L"%Y%m%dT%H%M%SZ")
         << utc_time << L".dmp";
    return name.str();
}

LONG WINAPI crash_dump_filter(EXCEPTION_POINTERS* pointers)
{
    try {
        HMODULE dbghelp = ::LoadLibraryW(L"dbghelp.dll");
        if (dbghelp == nullptr) return EXCEPTION_CONTINUE_SEARCH;
        scope_guard free_library(::FreeLibrary, dbghelp);

        write_dump_function write_dump =
            reinterpret_cast<write_dump_function>(::GetProcAddress(dbghelp, "MiniDumpWriteDump"));
        if (write_dump == nullptr) return EXCEPTION_CONTINUE_SEARCH;

        std::unique_ptr<wchar_t[]> temp_path(new wchar_t[MAX_PATH + 1]());
        const DWORD length = ::GetTempPathW(MAX_PATH, temp_path.get());
        // No directory, or one too long for the buffer (left unwritten then):
        // no dump rather than one in whatever the current directory is.
        if (length == 0 || length > MAX_PATH) return EXCEPTION_CONTINUE_SEARCH;

        const __time64_t now = ::_time64(nullptr);
        const std::tm* utc_time = ::_gmtime64(&now);
        if (utc_time == nullptr) return EXCEPTION_CONTINUE_SEARCH;
        const std::wstring name = crash_dump_file_name(temp_path.get(), ::GetCurrentProcessId(), *utc_time);

        HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return EXCEPTION_CONTINUE_SEARCH;
        scope_guard close_file(::CloseHandle, file);

        MINIDUMP_EXCEPTION_INFORMATION exception_information;
        exception_information.ThreadId = ::GetCurrentThreadId();
        exception_information.ExceptionPointers = pointers;
        exception_information.ClientPointers = FALSE;

        wdout << L"Writing crash dump to: " << name << std::endl;

        write_dump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpWithFullMemory,
                   &exception_information, nullptr, nullptr);
        return EXCEPTION_EXECUTE_HANDLER;
    } catch (...) {
        // Out of memory while crashing, most likely: leave it to the system.
        return EXCEPTION_CONTINUE_SEARCH;
    }
}

void install_crash_dump_filter()
{
    ::SetUnhandledExceptionFilter(&crash_dump_filter);
    std::set_terminate(&terminate_through_filter);
    std::signal(SIGABRT, &abort_through_filter);
    // abort writes its message before it raises the signal: to the standard
    // error, never in a box of its own.
    ::_set_error_mode(_OUT_TO_STDERR);
#if defined(_MSC_VER)
    _set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
#endif
}

} // namespace utility
