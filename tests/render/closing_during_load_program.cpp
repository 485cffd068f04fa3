// The player as the program runs it, whose source takes 5 s to open; its
// window is closed as soon as the load has begun. Arguments: the medium, and
// the name of an event set when the load begins.
#include "render/slow_core.h"
#include "render/slow_program.h"
#include "utility/owned_handle.h"
#include "utility/thread_start.h"

namespace {

class closing_during_load : public slow_core {
public:
    closing_during_load() : slow_core(slow_program_event_name)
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

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return run_slow_program<closing_during_load>(); }
