// The program's entry: the media named on the command line are opened once
// the window is up.
#include "player/run_player.h"
#include "shell/command_line.h"
#include "utility/platform.h"

#include "utility/scope_guard.h"

#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    utility::scope_guard free_arguments(::LocalFree, static_cast<HLOCAL>(arguments));
    return run_player(arguments != nullptr ? command_line::media(count, arguments) : std::vector<std::wstring>());
}
