// Starting the program's threads: a heap record handed to a trampoline that
// names the thread for the debugger, runs a member procedure and frees the
// record. An exception escaping the procedure ends only that thread.
#pragma once

#include "utility/platform.h"

namespace utility {

// Names the thread for an attached debugger (exception 0x406D1388);
// without a debugger the call has no effect.
void set_thread_name(DWORD thread_id, const char* name);

template <class Object>
struct thread_start {
    Object* object;
    DWORD (Object::*procedure)(void*);
    void* argument;
    const char* name;
};

template <class Object>
DWORD WINAPI thread_trampoline(void* parameter)
{
    thread_start<Object>* start = static_cast<thread_start<Object>*>(parameter);
    DWORD result = 0;
    try {
        if (start->name != nullptr) set_thread_name(0xFFFFFFFF, start->name);
        result = (start->object->*start->procedure)(start->argument);
    } catch (...) {
        result = 0;
    }
    delete start;
    return result;
}

// Returns the new thread's handle, or null when it could not be created
// (the record is then freed here).
template <class Object>
HANDLE start_thread(Object* object, DWORD (Object::*procedure)(void*), void* argument, const char* name)
{
    thread_start<Object>* start = new thread_start<Object>{object, procedure, argument, name};
    HANDLE thread = ::CreateThread(nullptr, 0, &thread_trampoline<Object>, start, 0, nullptr);
    if (thread == nullptr) delete start;
    return thread;
}

} // namespace utility
