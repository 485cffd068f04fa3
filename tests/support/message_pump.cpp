/*
 * Runs the thread's queue one message at a time, so that a condition or an event can be looked at
 * between messages. The timed waits sleep when the queue is empty and measure against a
 * steady-clock deadline fixed at the start, so a stream of messages does not extend them.
 */
#include "support/message_pump.h"

#include <algorithm>

namespace test_support {
namespace {

using clock = std::chrono::steady_clock;

// The longest wait with nothing queued: what a test waits for may change
// without a message (another thread's state, the trace).
const DWORD poll_interval = 2;

bool handle_one(HWND window = nullptr)
{
    MSG message;
    if (!::PeekMessageW(&message, window, 0, 0, PM_REMOVE)) return false;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
    return true;
}

DWORD milliseconds_until(clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    // A deadline already passed gives 0; a negative count cast to DWORD would become a wait of
    // weeks.
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Waits until a message (or `event`, when given) arrives or the time is up.
DWORD wait_for_message(HANDLE event, DWORD milliseconds)
{
    // MWMO_INPUTAVAILABLE also returns for input that is queued but was seen before; without it
    // such a message could sit out the wait.
    return ::MsgWaitForMultipleObjectsEx(event != nullptr ? 1 : 0, &event, milliseconds, QS_ALLINPUT,
                                         MWMO_INPUTAVAILABLE);
}

} // namespace

void handle_waiting_messages(HWND window)
{
    while (handle_one(window)) {
    }
}

void pump_for(std::chrono::milliseconds duration)
{
    pump_until([] { return false; }, duration);
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const clock::time_point deadline = clock::now() + timeout;
    // Tested ahead of the deadline, so a condition that already holds succeeds even with a timeout
    // of 0.
    while (!done()) {
        if (clock::now() >= deadline) return false;
        if (!handle_one()) wait_for_message(nullptr, std::min(poll_interval, milliseconds_until(deadline)));
    }
    return true;
}

std::chrono::milliseconds time_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const clock::time_point start = clock::now();
    pump_until(done, timeout);
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
}

bool pump_until_signalled(HANDLE event, std::chrono::milliseconds timeout)
{
    const clock::time_point deadline = clock::now() + timeout;
    for (;;) {
        if (::WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return true;
        if (clock::now() >= deadline) return false;
        if (!handle_one()) {
            // A message gives WAIT_OBJECT_0 + 1 and the loop goes on. The event must return here,
            // since the wait has used up an auto-reset signal.
            if (wait_for_message(event, milliseconds_until(deadline)) == WAIT_OBJECT_0) return true;
        }
    }
}

} // namespace test_support
