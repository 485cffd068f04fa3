// Requests of the main thread that would wait for a load: a load holds
// player_lock for as long as its source takes to open, so what needs the lock
// is noted and carried out by the first frame that finds it free.
#include "player/tolvik.h"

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
    // Each takes the lock itself: one that finds another load has begun is
    // noted again, behind those still to come.
    std::vector<std::function<void()>> taken;
    taken.swap(deferred_requests);
    for (std::size_t n = 0; n < taken.size(); ++n) {
        if (load_running()) {
            deferred_requests.insert(deferred_requests.begin(), taken.begin() + static_cast<std::ptrdiff_t>(n),
                                     taken.end());
            return;
        }
        taken[n]();
    }
}
