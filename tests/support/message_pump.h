// Handling this thread's window messages in a test, as the message loop
// would (translated, then dispatched), for tests that run no loop of their
// own: what waits now, for a while, or until something holds.
#pragma once

#include "utility/platform.h"

#include <chrono>
#include <functional>

namespace test_support {

// Handles the messages waiting in this thread's queue (those of `window`
// alone, when one is given) until none is left.
void handle_waiting_messages(HWND window = nullptr);

// Handles this thread's messages until `duration` has passed, however many
// keep coming.
void pump_for(std::chrono::milliseconds duration);

// Handles this thread's messages until `done()` holds, looking at it after
// each message and at least every few milliseconds; false when `timeout`
// passes first.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// pump_until, and how long it took (`timeout` or more when `done()` never
// held): for tests that bound how soon something happens.
std::chrono::milliseconds time_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Handles this thread's messages until `event` is signalled (an auto-reset
// event's signal is taken); false when `timeout` passes first.
bool pump_until_signalled(HANDLE event, std::chrono::milliseconds timeout);

} // namespace test_support
