// Requests of the main thread that would wait for a load: a load holds
// player_lock for as long as its source takes to open, and an unload waits
// behind it on the message thread, so what needs either is noted and
// carried out by the first frame (or the end of the loads) that finds no
// load ahead.
#include "player/tolvik.h"

#include "shell/shell_messages.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <utility>

bool tolvik::load_running()
{
    utility::scoped_try_lock hold(player_lock);
    return !hold.locked;
}

bool tolvik::load_ahead() { return loads_ahead != 0; }

void tolvik::after_load(std::function<void()> request)
{
    deferred_requests.push_back(std::move(request));
}

void tolvik::run_deferred_requests()
{
    auto nothing_ahead = [this] { return !load_ahead() && !load_running(); };
    if (deferred_requests.empty() || !nothing_ahead()) return;
    // Each takes the lock itself: one that finds another load has begun
    // notes itself again, and those after it wait behind it, as they do
    // behind a load that one of them queues (an open).
    std::vector<std::function<void()>> taken;
    taken.swap(deferred_requests);
    std::size_t next = 0;
    // Those not carried out stay (one that raised is not tried again).
    utility::scope_guard keep_the_rest([&] {
        deferred_requests.insert(deferred_requests.end(), taken.begin() + static_cast<std::ptrdiff_t>(next),
                                 taken.end());
    });
    while (next < taken.size() && nothing_ahead()) taken[next++]();
}

void tolvik::tell_loads_ended()
{
    const HWND window = main_window.get_handle();
    if (window != nullptr) ::PostMessageW(window, msg_loads_ended, 0, 0);
}

void tolvik::replace_media(std::function<void()> replacement)
{
    // Those asked for before it come first.
    run_deferred_requests();
    if (!load_ahead()) {
        replacement();
        return;
    }
    // The load goes on until its source opens or its time limit gives it
    // up; what it brings is then replaced by the newest open or close.
    const std::uint32_t noted = ++replacements_noted;
    utility::dout << "A load is in progress: what it loads is replaced once it has ended" << std::endl;
    after_load([this, noted, replacement] {
        if (noted == replacements_noted) replacement();
    });
}
