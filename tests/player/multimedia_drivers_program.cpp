// Eight threads make their first calls into the MIDI functions at one
// moment, after load_multimedia_drivers when the argument is "--loaded".
// Prints "ok" and ends with 0 when every thread returned; a fault ends the
// process with its exception code.
#include "player/multimedia_drivers.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

namespace {

HANDLE start;

LONG WINAPI end_with_code(EXCEPTION_POINTERS* pointers)
{
    ::TerminateProcess(::GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI first_calls(void*)
{
    ::WaitForSingleObject(start, INFINITE);
    const UINT outputs = ::midiOutGetNumDevs();
    for (UINT i = 0; i < outputs; ++i) {
        MIDIOUTCAPSW caps;
        ::midiOutGetDevCapsW(i, &caps, sizeof(caps));
    }
    ::midiInGetNumDevs();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::SetUnhandledExceptionFilter(end_with_code);
    if (argc > 1 && std::strcmp(argv[1], "--loaded") == 0) load_multimedia_drivers();
    start = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[8];
    for (HANDLE& thread : threads) thread = ::CreateThread(nullptr, 0, first_calls, nullptr, 0, nullptr);
    ::SetEvent(start);
    ::WaitForMultipleObjects(8, threads, TRUE, INFINITE);
    for (HANDLE thread : threads) ::CloseHandle(thread);
    ::CloseHandle(start);
    std::printf("ok\n");
    return 0;
}
