// The program's entry: the media named on the command line are opened once
// the window is up, or handed to the tolvik already running.
#include "player/run_player.h"
#include "shell/command_line.h"
#include "shell/single_instance.h"
#include "shell/window.h"
#include "utility/call_within.h"
#include "utility/debug_stream.h"
#include "utility/platform.h"
#include "utility/scope_guard.h"
#include "version.h"

#include <shellapi.h>

namespace {

// How long a second tolvik waits for the running one's window (it may be
// starting at the same moment, as one per file of an Explorer selection is).
const DWORD hand_over_wait = 10000;

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    utility::scope_guard free_arguments(::LocalFree, static_cast<HLOCAL>(arguments));
    const std::vector<std::wstring> media =
        arguments != nullptr ? command_line::media(count, arguments) : std::vector<std::wstring>();
    const single_instance::claim instance(single_instance::mutex_name);
    if (!media.empty() && single_instance::hand_over(instance, window_class_name, media, hand_over_wait)) {
        utility::dout << "Handed " << media.size() << " media to the running tolvik" << std::endl;
        return 0;
    }
    utility::dout << "tolvik version " TOLVIK_VERSION_TEXT << std::endl;
    const int exit_code = run_player(media);
    // A RenderFile given up for taking too long may still wait inside the
    // platform, holding what an orderly exit would wait for.
    utility::end_if_calls_still_running(static_cast<UINT>(exit_code));
    return exit_code;
}
