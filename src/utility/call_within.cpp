#include "utility/call_within.h"

#include "utility/com_error.h"
#include "utility/critical_section.h"
#include "utility/owned_handle.h"
#include "utility/scoped_lock.h"
#include "utility/thread_start.h"

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace utility {
namespace {

enum call_state { running, returned, given_up };

// Shared by the caller and the thread; whichever lets go last frees it.
struct pending_call {
    std::function<HRESULT()> call;
    HRESULT result = E_FAIL;
    std::atomic<int> state{running};
};

// A call with its thread. One given up is kept until that thread has ended:
// a call that returned late still has its thread's own end to go through.
struct call_thread {
    std::shared_ptr<pending_call> pending;
    owned_handle thread;
};

// How long the end of the process waits, in all, for the threads of
// given-up calls that have returned to finish ending.
const ULONGLONG ending_threads_wait = 500;

critical_section given_up_lock;
std::vector<std::unique_ptr<call_thread>> given_up_calls;  // under given_up_lock

// Forgets the calls whose threads have ended (given_up_lock held).
void forget_ended_calls()
{
    given_up_calls.erase(std::remove_if(given_up_calls.begin(), given_up_calls.end(),
                                        [](const std::unique_ptr<call_thread>& c) {
                                            return ::WaitForSingleObject(c->thread, 0) == WAIT_OBJECT_0;
                                        }),
                         given_up_calls.end());
}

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
    pending->state = returned;
    return 0;
}

} // namespace

std::optional<HRESULT> call_within(std::function<HRESULT()> call, DWORD milliseconds)
{
    const std::shared_ptr<pending_call> pending = std::make_shared<pending_call>();
    pending->call = std::move(call);

    std::unique_ptr<std::shared_ptr<pending_call>> handed(new std::shared_ptr<pending_call>(pending));
    std::unique_ptr<call_thread> made(new call_thread{pending, owned_handle()});
    made->thread = ::CreateThread(nullptr, 0, &make_pending_call, handed.get(), 0, nullptr);
    const HANDLE thread = made->thread;
    if (thread == nullptr) _com_issue_error(HRESULT_FROM_WIN32(::GetLastError()));
    handed.release();  // the thread's now

    // The call counts as returned once its thread has ended, so that no
    // thread of a call that returned is still ending when the process ends
    // (under Wine a thread that the end of the process meets in its own
    // exit faults, and the process with it). A call given up counts as
    // running until its thread has ended, for the same reason.
    if (::WaitForSingleObject(thread, milliseconds) != WAIT_OBJECT_0) {
        int expected = running;
        if (pending->state.compare_exchange_strong(expected, given_up)) {
            scoped_lock hold(given_up_lock);
            given_up_calls.push_back(std::move(made));
            return std::nullopt;
        }
        ::WaitForSingleObject(thread, INFINITE);  // it returned meanwhile, and is ending
    }
    return pending->result;
}

int calls_still_running()
{
    scoped_lock hold(given_up_lock);
    forget_ended_calls();
    return static_cast<int>(given_up_calls.size());
}

void end_if_calls_still_running(UINT exit_code)
{
    scoped_lock hold(given_up_lock);
    // A call that returned late only has its thread's end to finish; ending
    // the process over it would meet that thread in its exit.
    const ULONGLONG deadline = ::GetTickCount64() + ending_threads_wait;
    for (const std::unique_ptr<call_thread>& c : given_up_calls) {
        const ULONGLONG now = ::GetTickCount64();
        if (c->pending->state == returned && now < deadline)
            ::WaitForSingleObject(c->thread, static_cast<DWORD>(deadline - now));
    }
    forget_ended_calls();
    if (!given_up_calls.empty()) ::TerminateProcess(::GetCurrentProcess(), exit_code);
}

} // namespace utility
