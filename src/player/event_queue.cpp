#include "player/tolvik.h"

#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"

#include <stdexcept>

namespace {

const ULONG_PTR exit_key = 1;

// "<name> (<event + 1024 in hex>)"
void trace_event(const char* verb, player_event e)
{
    utility::dout << verb << ' ' << event_name(e) << " (" << std::hex << static_cast<int>(e) + 1024 << ")" << std::endl;
}

const char* const message_thread_signature = "unsigned long __cdecl tolvik::message_thread_proc(void *)";

// The handlers create COM objects and call the COM library (the renderer,
// the running object table). A thread that never joined an apartment gets
// through only while another thread of the process keeps the multithreaded
// one alive, and on a busy machine none may: CO_E_NOTINITIALIZED. So the
// thread joins it itself, before its first handler runs (not at its start,
// which would keep the apartment alive while the core is still being made).
class apartment_membership {
public:
    apartment_membership() = default;
    apartment_membership(const apartment_membership&) = delete;
    apartment_membership& operator=(const apartment_membership&) = delete;
    ~apartment_membership()
    {
        if (joined) ::CoUninitialize();
    }
    void join()
    {
        if (tried) return;
        tried = true;
        joined = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    }

private:
    bool tried = false;
    bool joined = false;
};

} // namespace

void tolvik::post_event(player_event e)
{
    trace_event("posting", e);
    // Counted before it is queued: the message thread may take it at once.
    if (loads_medium(e)) ++loads_ahead;
    if (!::PostQueuedCompletionStatus(message_port, static_cast<DWORD>(e), 0, nullptr) && loads_medium(e))
        --loads_ahead;
    trace_event("posted", e);
}

void tolvik::send_event(player_event e)
{
    HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    utility::scope_guard close_done(::CloseHandle, done);
    OVERLAPPED overlapped = {};
    overlapped.hEvent = done;
    trace_event("sending", e);
    if (loads_medium(e)) ++loads_ahead;
    // A packet that was never queued is never answered: do not wait for it.
    if (!::PostQueuedCompletionStatus(message_port, static_cast<DWORD>(e), 0, &overlapped)) {
        if (loads_medium(e)) --loads_ahead;
        trace_event("could not send", e);
        return;
    }
    ::WaitForSingleObject(done, INFINITE);
    trace_event("sent", e);
}

DWORD tolvik::message_thread_proc(void*)
{
    apartment_membership apartment;
    bool exiting = false;
    for (;;) {
        DWORD count = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        if (!::GetQueuedCompletionStatus(message_port, &count, &key, &overlapped, exiting ? 0 : INFINITE)) break;
        if (key == 0) {
            apartment.join();
            // The sender is released whether the event was applied, refused or failed.
            utility::scope_guard release_sender([overlapped] {
                if (overlapped != nullptr) ::SetEvent(overlapped->hEvent);
            });
            // Before the sender goes on: it may ask whether a load is ahead.
            const player_event e = static_cast<player_event>(count);
            utility::scope_guard count_load([this, e] {
                if (!loads_medium(e)) return;
                --loads_ahead;
                tell_load_handled();
            });
            try {
                dispatch_event(e);
            } catch (const _com_error& error) {
                utility::trace_com_error(message_thread_signature, error);
            } catch (const std::exception& error) {
                utility::dout << error.what() << std::endl;
            }
        } else if (key == exit_key) {
            exiting = true;
        }
    }
    utility::dout << "exiting" << std::endl;
    return 0;
}
