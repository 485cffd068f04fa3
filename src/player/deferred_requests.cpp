// Requests of the main thread that would wait for a load: a load holds
// player_lock for as long as its source takes to open, and an unload waits
// behind it on the message thread, so what needs either is noted and
// carried out by the first frame (or the end of a load) that finds the lock
// free and the loads that were ahead of it handled.
#include "player/tolvik.h"

#include "shell/shell_messages.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <algorithm>
#include <iterator>
#include <utility>

bool tolvik::load_running()
{
    utility::scoped_try_lock hold(player_lock);
    return !hold.locked;
}

bool tolvik::load_ahead() { return loads_ahead != 0; }

void tolvik::after_load(std::function<void()> request)
{
    // Handled first, then ahead: the message thread counts a load handled
    // before it counts it no longer ahead, so the sum is never short of the
    // loads ahead now. It may be one over; no load ahead then releases it.
    const std::uint64_t handled = loads_handled;
    deferred_requests.push_back({handled + static_cast<std::uint64_t>(std::max(0, loads_ahead.load())),
                                 std::move(request)});
}

void tolvik::run_deferred_requests()
{
    // Not the loads queued since: a list of media that fail one after the
    // other would otherwise hold an open back until its end.
    auto due = [this](const deferred_request& r) {
        return (loads_handled >= r.after || !load_ahead()) && !load_running();
    };
    while (!deferred_requests.empty() && due(deferred_requests.front())) {
        const std::function<void()> run = std::move(deferred_requests.front().run);
        // What it notes (itself again, when another load has begun) goes
        // before those that came after it, which stay whether it raises or not.
        std::vector<deferred_request> rest(std::make_move_iterator(deferred_requests.begin() + 1),
                                           std::make_move_iterator(deferred_requests.end()));
        deferred_requests.clear();
        const int ahead_before = loads_ahead;
        utility::scope_guard keep_the_rest([&] {
            // Those after one that queued a load (an open) wait for it too.
            if (loads_ahead > ahead_before) {
                const std::uint64_t after =
                    loads_handled + static_cast<std::uint64_t>(std::max(0, loads_ahead.load()));
                for (deferred_request& r : rest) r.after = std::max(r.after, after);
            }
            deferred_requests.insert(deferred_requests.end(), std::make_move_iterator(rest.begin()),
                                     std::make_move_iterator(rest.end()));
        });
        run();
    }
}

void tolvik::tell_load_handled()
{
    const HWND window = main_window.get_handle();
    if (window != nullptr) ::PostMessageW(window, msg_load_handled, 0, 0);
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
