// A call that may never return (a platform call that waits for good) made
// on a thread of its own, so that its caller can stop waiting for it.
#pragma once

#include "utility/platform.h"

#include <functional>
#include <optional>

namespace utility {

// Makes `call` on a new thread, in the multithreaded COM apartment, and
// waits up to `milliseconds` for it. Returns its result, and by then the
// function object, with what it captured, is destroyed and the thread has
// ended. Returns nothing when
// it has not returned in time: the thread is then left to finish, or not,
// on its own, keeping the function object (and the references it holds) until
// it does, so that whatever the call works on outlives it. Throws a
// _com_error when no thread can be started.
std::optional<HRESULT> call_within(std::function<HRESULT()> call, DWORD milliseconds);

// How many calls given up by call_within still have a thread: one that
// returned late counts until its thread has ended too.
int calls_still_running();

// Ends the process at once with `exit_code` while a call given up still has
// a thread (those whose calls have returned are given half a second in all
// to end first); returns otherwise. Its thread may hold locks that an
// orderly exit needs (the DLLs' detach code, run after the other threads are
// stopped wherever they are), so the process ends without that exit: under
// Wine, one with a thread waiting inside GStreamer faults in it.
void end_if_calls_still_running(UINT exit_code);

} // namespace utility
