// Requests of the main thread that would wait for a load: a load holds
// player_lock for as long as its source takes to open, and an unload waits
// behind it on the message thread, so what needs either is noted and
// carried out by the first frame (or the end of a load) that finds the lock
// free and no load ahead.
#include "player/tolvik.h"

#include "shell/shell_messages.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <iterator>
#include <utility>

bool tolvik::load_running()
{
    utility::scoped_try_lock hold(player_lock);
    return !hold.locked;
}

bool tolvik::load_ahead() { return loads_ahead != 0; }

void tolvik::after_load(std::function<void()> request) { deferred_requests.push_back(std::move(request)); }

void tolvik::run_deferred_requests()
{
    auto due = [this] { return !load_ahead() && !load_running(); };
    while (!deferred_requests.empty() && due()) {
        const std::function<void()> run = std::move(deferred_requests.front());
        // What it notes (itself again, when another load has begun) goes
        // before those that came after it, which stay whether it raises or
        // not; those after one that queues a load (an open) wait for that load.
        std::vector<std::function<void()>> rest(std::make_move_iterator(deferred_requests.begin() + 1),
                                                std::make_move_iterator(deferred_requests.end()));
        deferred_requests.clear();
        utility::scope_guard keep_the_rest([&] {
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
    replacement_waiting = true;
    utility::dout << "A load is in progress: what it loads is replaced once it has ended" << std::endl;
    after_load([this, noted, replacement] {
        if (noted != replacements_noted) return;
        replacement_waiting = false;
        replacement();
    });
}
