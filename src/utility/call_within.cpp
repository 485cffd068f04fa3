#include "utility/call_within.h"

#include "utility/com_error.h"
#include "utility/owned_handle.h"
#include "utility/thread_start.h"

#include <objbase.h>

#include <atomic>
#include <memory>

namespace utility {
namespace {

enum call_state { running, returned, given_up };

// Shared by the caller and the thread; whichever lets go last frees it.
struct pending_call {
    std::function<HRESULT()> call;
    HRESULT result = E_FAIL;
    std::atomic<int> state{running};
};

std::atomic<int> given_up_running{0};

DWORD WINAPI make_pending_call(void* parameter)
{
    std::unique_ptr<std::shared_ptr<pending_call>> handed(static_cast<std::shared_ptr<pending_call>*>(parameter));
    const std::shared_ptr<pending_call> pending = std::move(*handed);
    handed.reset();
    set_thread_name(0xFFFFFFFF, "Timed call");
    const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    pending->result = pending->call();
    // Its references go before the caller hears of the result.
    pending->call = nullptr;
    if (SUCCEEDED(initialised)) ::CoUninitialize();
    if (pending->state.exchange(returned) == given_up) --given_up_running;
    return 0;
}

} // namespace

std::optional<HRESULT> call_within(std::function<HRESULT()> call, DWORD milliseconds)
{
    const std::shared_ptr<pending_call> pending = std::make_shared<pending_call>();
    pending->call = std::move(call);

    std::unique_ptr<std::shared_ptr<pending_call>> handed(new std::shared_ptr<pending_call>(pending));
    const owned_handle thread(::CreateThread(nullptr, 0, &make_pending_call, handed.get(), 0, nullptr));
    if (thread == nullptr) _com_issue_error(HRESULT_FROM_WIN32(::GetLastError()));
    handed.release();  // the thread's now

    // The call counts as returned once its thread has ended, so that no
    // thread of a call that returned is still ending when the process ends
    // (under Wine a thread that the end of the process meets in its own
    // exit faults, and the process with it).
    if (::WaitForSingleObject(thread, milliseconds) != WAIT_OBJECT_0) {
        // Counted before it is marked, so that the count never goes below zero.
        ++given_up_running;
        int expected = running;
        if (pending->state.compare_exchange_strong(expected, given_up)) return std::nullopt;
        --given_up_running;  // it returned meanwhile, and is ending
        ::WaitForSingleObject(thread, INFINITE);
    }
    return pending->result;
}

int calls_still_running() { return given_up_running; }

void end_if_calls_still_running(UINT exit_code)
{
    if (given_up_running != 0) ::TerminateProcess(::GetCurrentProcess(), exit_code);
}

} // namespace utility
