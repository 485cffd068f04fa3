// A time limit on the end of the program: once started, it ends the process
// if the process is still there when the time is up, whatever its threads
// are waiting for.
#pragma once

#include "utility/owned_handle.h"
#include "utility/platform.h"

#include <string>

namespace utility {

class exit_time_limit {
public:
    // Idle until started. Past the limit, `trace_line` goes to the trace and
    // the process ends at once with `exit_code`.
    exit_time_limit(DWORD milliseconds, UINT exit_code, std::string trace_line);
    // Stops the watch: the process ended in time.
    ~exit_time_limit();
    exit_time_limit(const exit_time_limit&) = delete;
    exit_time_limit& operator=(const exit_time_limit&) = delete;

    // Starts the time; only the first call counts.
    void start();
    // Ends the process at once with the same exit code, `line` in the trace:
    // for a close that has nothing left to finish in order.
    [[noreturn]] void end_now(const std::string& line);

private:
    DWORD watch(void*);

    const DWORD milliseconds;
    const UINT exit_code;
    const std::string trace_line;
    volatile LONG started = 0;
    owned_handle stop;
    owned_thread watcher;
};

} // namespace utility
