// The bring-up of the test programs that run the whole player on a slow
// core: their command line is the medium and the name of the event the core
// sets as each load's source begins to open.
//
//   class my_core : public slow_core {
//   public:
//       my_core() : slow_core(slow_program_event_name) {}
//   };
//   int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return run_slow_program<my_core>(); }
#pragma once

#include "player/run_player.h"
#include "utility/call_within.h"
#include "utility/scope_guard.h"

#include <shellapi.h>

#include <string>
#include <vector>

// The command line's event name, for the core's constructor: run_player
// makes the core without arguments.
inline const wchar_t* slow_program_event_name = nullptr;

// Runs the player with `core` on the command line's medium and returns the
// exit code; 2 for a command line that is not the medium and the name.
template <class core>
int run_slow_program()
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    utility::scope_guard free_arguments(::LocalFree, static_cast<HLOCAL>(arguments));
    if (arguments == nullptr || count != 3) return 2;
    slow_program_event_name = arguments[2];
    const int exit_code = run_player<core>(std::vector<std::wstring>{arguments[1]});
    utility::end_if_calls_still_running(static_cast<UINT>(exit_code));
    return exit_code;
}
