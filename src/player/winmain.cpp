// The program's entry: the media named on the command line are opened once
// the window is up.
#include "player/run_player.h"
#include "shell/command_line.h"
#include "utility/call_within.h"
#include "utility/platform.h"
#include "utility/scope_guard.h"

#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    utility::scope_guard free_arguments(::LocalFree, static_cast<HLOCAL>(arguments));
    const int exit_code =
        run_player(arguments != nullptr ? command_line::media(count, arguments) : std::vector<std::wstring>());
    // A RenderFile given up for taking too long may still wait inside the
    // platform, holding what an orderly exit would wait for.
    utility::end_if_calls_still_running(static_cast<UINT>(exit_code));
    return exit_code;
}
