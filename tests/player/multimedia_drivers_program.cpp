// Eight threads make their first calls into the wave and MIDI functions at
// one moment, after load_multimedia_drivers when the argument is "--loaded".
// Prints "ok" and ends with 0 when every thread returned; a fault ends the
// process with its exception code.
#include "player/multimedia_drivers.h"
#include "utility/owned_handle.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

namespace {

const int thread_count = 8;
HANDLE start;

LONG WINAPI end_with_code(EXCEPTION_POINTERS* pointers)
{
    ::TerminateProcess(::GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

// What the device enumerator asks when it lists the audio devices, and more.
DWORD WINAPI first_calls(void*)
{
    ::WaitForSingleObject(start, INFINITE);
    const UINT wave_outputs = ::waveOutGetNumDevs();
    for (UINT i = 0; i < wave_outputs; ++i) {
        WAVEOUTCAPSW caps;
        ::waveOutGetDevCapsW(i, &caps, sizeof(caps));
    }
    const UINT wave_inputs = ::waveInGetNumDevs();
    for (UINT i = 0; i < wave_inputs; ++i) {
        WAVEINCAPSW caps;
        ::waveInGetDevCapsW(i, &caps, sizeof(caps));
    }
    const UINT midi_outputs = ::midiOutGetNumDevs();
    for (UINT i = 0; i < midi_outputs; ++i) {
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
    const utility::owned_handle started(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    start = started;
    utility::owned_handle threads[thread_count];
    HANDLE waited[thread_count];
    for (int i = 0; i < thread_count; ++i) {
        threads[i] = ::CreateThread(nullptr, 0, first_calls, nullptr, 0, nullptr);
        waited[i] = threads[i];
    }
    ::SetEvent(start);
    ::WaitForMultipleObjects(thread_count, waited, TRUE, INFINITE);
    std::printf("ok\n");
    return 0;
}
