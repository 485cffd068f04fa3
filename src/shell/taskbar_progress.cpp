/*
 * Turns the player's state and position into the shell calls still needed: next_update compares
 * them with what was last sent, and after folds the chosen calls into the record for the next
 * round.
 */
#include "shell/taskbar_progress.h"

namespace taskbar {

progress progress_for(player_state state)
{
    switch (state) {
    case player_state::playing: return progress::normal;
    case player_state::paused: return progress::paused;
    default: return progress::none;
    }
}

play_icon icon_for(player_state state)
{
    return state == player_state::playing ? play_icon::pause : play_icon::play;
}

std::uint64_t progress_value(float percent)
{
    // Written as a negation so that NaN, which fails every ordered comparison, gives 0 too.
    if (!(percent > 0.0f)) return 0;
    if (percent >= 100.0f) return progress_total;
    // The fraction is cut off: 42.58 percent gives 425.
    return static_cast<std::uint64_t>(percent * static_cast<float>(progress_total) / 100.0f);
}

update next_update(const shown& last, player_state state, float percent, std::uint64_t since_value)
{
    update calls;
    const progress wanted = progress_for(state);
    if (wanted != last.state) calls.state = wanted;
    if (wanted != progress::none) {
        const std::uint64_t value = progress_value(percent);
        // A bar that comes back gets its value at once, even if unchanged or within the interval.
        const bool appears = last.state == progress::none;
        if (appears || (value != last.value && since_value >= value_interval)) calls.value = value;
    }
    const play_icon icon = icon_for(state);
    if (icon != last.icon) calls.icon = icon;
    return calls;
}

shown after(const shown& last, const update& calls)
{
    shown now = last;
    if (calls.state) now.state = *calls.state;
    if (calls.value) now.value = *calls.value;
    if (calls.icon) now.icon = *calls.icon;
    return now;
}

} // namespace taskbar
