// Requests of the main thread that would wait for a load: a load holds
// player_lock for as long as its source takes to open, so what needs the lock
// is noted and carried out by the first frame that finds it free.
#include "player/tolvik.h"

#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <utility>

bool tolvik::load_running()
{
    utility::scoped_try_lock hold(player_lock);
    return !hold.locked;
}

void tolvik::after_load(std::function<void()> request)
{
    deferred_requests.push_back(std::move(request));
}

void tolvik::run_deferred_requests()
{
    if (deferred_requests.empty() || load_running()) return;
    // Each takes the lock itself: one that finds another load has begun
    // notes itself again, and those after it wait behind it.
    std::vector<std::function<void()>> taken;
    taken.swap(deferred_requests);
    std::size_t next = 0;
    // Those not carried out stay (one that raised is not tried again).
    utility::scope_guard keep_the_rest([&] {
        deferred_requests.insert(deferred_requests.end(), taken.begin() + static_cast<std::ptrdiff_t>(next),
                                 taken.end());
    });
    while (next < taken.size() && !load_running()) taken[next++]();
}
