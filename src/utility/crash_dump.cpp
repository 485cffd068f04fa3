#include "utility/crash_dump.h"

#include "utility/debug_stream.h"
#include "utility/scope_guard.h"
#include "utility/time_format.h"

#include <dbghelp.h>

#include <exception>
#include <memory>
#include <sstream>

#if !defined(_MSC_VER)
#include <cstdlib>
#endif

namespace utility {
namespace {

typedef decltype(&::MiniDumpWriteDump) write_dump_function;

static_assert(sizeof(MINIDUMP_EXCEPTION_INFORMATION) == 16, "packed to 4 bytes");

#if !defined(_MSC_VER)
// With mingw a C++ throw that no frame catches ends in std::terminate on
// the main thread (and in every std::thread) without ever reaching the
// unhandled-exception filter. This handler hands the filter an exception
// of its own, with the context of the terminating thread, whose stack
// still holds the throw site: nothing has been unwound yet.

// GCC's code for a C++ exception, the one the filter receives when such a
// throw does reach it; without an exception in flight, the platform's
// "fatal application exit".
const DWORD cxx_exception_code = 0x20474343;
const DWORD fatal_app_exit_code = 0x40000015;

std::terminate_handler runtime_terminate = nullptr;
volatile LONG terminating = 0;

[[noreturn]] void terminate_through_filter()
{
    // One thread writes the dump; any other that terminates meanwhile
    // waits for the process to end.
    if (::InterlockedCompareExchange(&terminating, 1, 0) != 0) {
        for (;;) ::Sleep(INFINITE);
    }

    CONTEXT context = {};
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = std::current_exception() ? cxx_exception_code : fatal_app_exit_code;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
#if defined(__x86_64__)
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
#else
    record.ExceptionAddress = UTILITY_RETURN_ADDRESS();
#endif
    EXCEPTION_POINTERS pointers = {&record, &context};

    // As the system does after a filter accepts an exception.
    if (crash_dump_filter(&pointers) == EXCEPTION_EXECUTE_HANDLER)
        ::TerminateProcess(::GetCurrentProcess(), record.ExceptionCode);

    // No dump: the runtime's own way out (its message, then abort).
    if (runtime_terminate != nullptr) runtime_terminate();
    std::abort();
}
#endif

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
#if !defined(_MSC_VER)
    std::terminate_handler previous = std::set_terminate(&terminate_through_filter);
    if (previous != &terminate_through_filter) runtime_terminate = previous;
#endif
}

} // namespace utility
