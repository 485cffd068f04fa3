// The player as the program runs it, whose source takes 5 s to open; its
// window is closed as soon as the load has begun. Arguments: the medium, and
// the name of an event set when the load begins.
#include "player/run_player.h"
#include "render/slow_core.h"
#include "utility/call_within.h"
#include "utility/owned_handle.h"
#include "utility/scope_guard.h"
#include "utility/thread_start.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

class closing_during_load : public slow_core {
public:
    explicit closing_during_load(const wchar_t* name) : slow_core(name)
    {
        closer = utility::start_thread(this, &closing_during_load::close_when_loading, nullptr, "Closer");
    }

private:
    DWORD close_when_loading(void*)
    {
        const HANDLE wakers[] = {render_file_entered, closer_stop};
        if (::WaitForMultipleObjects(2, wakers, FALSE, 30000) == WAIT_OBJECT_0)
            ::PostMessageW(main_window.get_handle(), WM_CLOSE, 0, 0);
        return 0;
    }

    utility::owned_handle closer_stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    utility::owned_thread closer{[this] { ::SetEvent(closer_stop); }};
};

const wchar_t* entered_event_name = nullptr;

// The core as run_player makes it, on the event the test named.
class named_core : public closing_during_load {
public:
    named_core() : closing_during_load(entered_event_name) {}
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    utility::scope_guard free_arguments(::LocalFree, static_cast<HLOCAL>(arguments));
    if (arguments == nullptr || count != 3) return 2;
    entered_event_name = arguments[2];
    const int exit_code = run_player<named_core>(std::vector<std::wstring>{arguments[1]});
    utility::end_if_calls_still_running(static_cast<UINT>(exit_code));
    return exit_code;
}
