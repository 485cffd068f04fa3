#include "utility/exit_time_limit.h"

#include "utility/debug_stream.h"
#include "utility/thread_start.h"

#include <utility>

namespace utility {

exit_time_limit::exit_time_limit(DWORD milliseconds, UINT exit_code, std::string trace_line)
    : milliseconds(milliseconds), exit_code(exit_code), trace_line(std::move(trace_line)),
      stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), watcher([this] { ::SetEvent(stop); })
{
}

exit_time_limit::~exit_time_limit() { watcher.join(); }

void exit_time_limit::start()
{
    if (::InterlockedCompareExchange(&started, 1, 0) != 0) return;
    watcher = start_thread(this, &exit_time_limit::watch, nullptr, "Exit time limit");
}

DWORD exit_time_limit::watch(void*)
{
    if (::WaitForSingleObject(stop, milliseconds) != WAIT_TIMEOUT) return 0;
    end_now(trace_line);
}

void exit_time_limit::end_now(const std::string& line)
{
    utility::dout << line << std::endl;
    // Whatever the other threads wait for, nothing of theirs runs from here
    // on: not the DLLs' detach code either, which an orderly exit would run.
    ::TerminateProcess(::GetCurrentProcess(), exit_code);
    // TerminateProcess of the own process does not return once it succeeds.
    ::ExitProcess(exit_code);
}

} // namespace utility
