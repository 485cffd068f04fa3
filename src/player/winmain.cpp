// The program's entry: the command line is split and ignored.
#include "player/run_player.h"
#include "utility/platform.h"

#include "utility/scope_guard.h"

#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    utility::scope_guard free_arguments(::LocalFree, static_cast<HLOCAL>(arguments));
    return run_player();
}
