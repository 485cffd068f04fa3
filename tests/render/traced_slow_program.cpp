// The player as the program runs it, whose sources take 5 s to open, for a
// test that drives its window from another process: the program's trace,
// and a line "presented <count>" whenever it has presented another frame,
// go to its standard output as they come. Arguments: the medium, and the
// name of an event set as each load's source begins to open.
#include "render/slow_core.h"
#include "render/slow_program.h"
#include "support/debug_capture.h"
#include "utility/owned_handle.h"
#include "utility/thread_start.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const test_support::debug_capture* trace = nullptr;

void write_out(const std::string& text)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

class traced_core : public slow_core {
public:
    traced_core() : slow_core(slow_program_event_name)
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
    const test_support::debug_capture capture;
    trace = &capture;
    return run_slow_program<traced_core>();
}
