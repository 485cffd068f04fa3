// The process-wide crash dump writer: an unhandled exception in any thread
// leaves a full-memory minidump "tolvik-<pid>-<UTC time>.dmp" in the
// temporary directory. The debug-help library is loaded only then.
#pragma once

#include "utility/platform.h"

#include <ctime>
#include <string>

namespace utility {

// The unhandled-exception filter. Returns EXCEPTION_EXECUTE_HANDLER (1)
// once a dump was written, EXCEPTION_CONTINUE_SEARCH (0) when it could not
// be (no debug-help library, no dump function, no file).
LONG WINAPI crash_dump_filter(EXCEPTION_POINTERS* pointers);

// Installs crash_dump_filter for the whole process; called first thing at
// start-up. It also routes std::terminate and abort into the filter (an
// uncaught C++ exception on a mingw program's main thread never reaches the
// filter, the runtime terminates instead), and ends the process itself after
// them, dump or not: the run-time library's way out shows a "Runtime error"
// box in a program with a window.
void install_crash_dump_filter();

// directory (ending in a separator) + "tolvik-<pid in hex>-<%Y%m%dT%H%M%SZ>.dmp"
std::wstring crash_dump_file_name(const wchar_t* directory, DWORD process_id, const std::tm& utc_time);

} // namespace utility
