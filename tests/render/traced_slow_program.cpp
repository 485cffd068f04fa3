// The player as the program runs it, whose sources take 5 s to open, for a
// test that drives its window from another process: the program's trace,
// and a line "presented <count>" whenever it has presented another frame,
// go to its standard output as they come. Arguments: the medium, and the
// name of an event set as each load's source begins to open.
#include "player/run_player.h"
#include "render/slow_core.h"
#include "support/debug_capture.h"
#include "utility/call_within.h"
#include "utility/owned_handle.h"
#include "utility/scope_guard.h"
#include "utility/thread_start.h"

#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const wchar_t* entered_event_name = nullptr;
const test_support::debug_capture* trace = nullptr;

void write_out(const std::string& text)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

class traced_core : public slow_core {
public:
    traced_core() : slow_core(entered_event_name)
    {
        reporter = utility::start_thread(this, &traced_core::report, nullptr, "Reporter");
    }

private:
    DWORD report(void*)
    {
        std::size_t written = 0;
        std::uint32_t presented = 0;
        do {
            const std::vector<std::string> texts = trace->texts();
            std::string out;
            for (; written < texts.size(); ++written) out += texts[written];
            const std::uint32_t now = presents;
            if (now != presented) {
                presented = now;
                out += "presented " + std::to_string(now) + "\n";
            }
            if (!out.empty()) write_out(out);
        } while (::WaitForSingleObject(reporter_stop, 2) == WAIT_TIMEOUT);
        return 0;
    }

    utility::owned_handle reporter_stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    utility::owned_thread reporter{[this] { ::SetEvent(reporter_stop); }};
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    utility::scope_guard free_arguments(::LocalFree, static_cast<HLOCAL>(arguments));
    if (arguments == nullptr || count != 3) return 2;
    entered_event_name = arguments[2];
    const test_support::debug_capture capture;
    trace = &capture;
    const int exit_code = run_player<traced_core>(std::vector<std::wstring>{arguments[1]});
    utility::end_if_calls_still_running(static_cast<UINT>(exit_code));
    return exit_code;
}
