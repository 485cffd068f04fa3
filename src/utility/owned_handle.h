// Kernel handles and threads with one owner each, released when the owner
// goes. Both convert to the plain handle for the platform's calls.
#pragma once

#include "utility/platform.h"

#include <functional>
#include <utility>

namespace utility {

// An owned kernel handle (null for none), closed by the owner. Assigning a
// handle closes the one held before.
class owned_handle {
public:
    owned_handle() noexcept : handle(nullptr) {}
    explicit owned_handle(HANDLE h) noexcept : handle(h) {}
    ~owned_handle() { reset(); }
    owned_handle(const owned_handle&) = delete;
    owned_handle& operator=(const owned_handle&) = delete;
    owned_handle& operator=(HANDLE h) noexcept
    {
        reset(h);
        return *this;
    }

    operator HANDLE() const noexcept { return handle; }
    HANDLE get() const noexcept { return handle; }
    void reset(HANDLE h = nullptr) noexcept
    {
        if (handle != nullptr && handle != h) ::CloseHandle(handle);
        handle = h;
    }
    // For a call that writes a new handle (DuplicateHandle): the held one
    // is closed first.
    HANDLE* receive() noexcept
    {
        reset();
        return &handle;
    }

private:
    HANDLE handle;
};

// A running thread of the program and the way to ask it to end. join(), and
// the owner's destruction, ask, wait for the thread and close its handle;
// whatever the thread uses must be declared before its owner (and so
// outlive it) or be ended first.
class owned_thread {
public:
    enum wait_kind {
        plain,
        // The thread may be sending messages to the joining thread's windows:
        // those are served while waiting.
        serving_sent_messages,
    };

    owned_thread(std::function<void()> ask_to_end, wait_kind how = plain) : ask(std::move(ask_to_end)), wait(how) {}
    ~owned_thread() { join(); }
    owned_thread(const owned_thread&) = delete;
    owned_thread& operator=(const owned_thread&) = delete;
    // Takes a started thread (null when it could not be started); one that
    // runs already is joined first.
    owned_thread& operator=(HANDLE started)
    {
        join();
        thread.reset(started);
        return *this;
    }

    operator HANDLE() const noexcept { return thread; }
    HANDLE get() const noexcept { return thread; }

    void join()
    {
        if (thread == nullptr) return;
        if (ask) ask();
        HANDLE waited = thread;
        if (wait == serving_sent_messages) {
            while (::MsgWaitForMultipleObjects(1, &waited, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
                MSG message;
                ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
        } else {
            ::WaitForSingleObject(waited, INFINITE);
        }
        thread.reset();
    }

private:
    std::function<void()> ask;
    wait_kind wait;
    owned_handle thread;
};

} // namespace utility
