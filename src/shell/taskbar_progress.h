// What the taskbar button shows of the playback: the progress bar's state
// and value and the Play/Pause button's icon, worked out from the player's
// state and position and what was sent last. Nothing here calls the shell.
#pragma once

#include "player/player_state.h"

#include <cstdint>
#include <optional>

namespace taskbar {

// The progress bar's states the player uses.
enum class progress { none, normal, paused };

// The Play/Pause button shows what a click does.
enum class play_icon { play, pause };

// The value is sent in thousandths of the medium's length.
constexpr std::uint64_t progress_total = 1000;
// The value changes no oftener than this, in milliseconds.
constexpr std::uint64_t value_interval = 1000;

// What the button shows after the calls sent so far. A new button shows no
// progress and the icon its buttons were added with.
struct shown {
    progress state;
    play_icon icon;
    std::uint64_t value;
};

// The calls to make now, each only when present, in this order.
struct update {
    std::optional<progress> state;
    std::optional<std::uint64_t> value;
    std::optional<play_icon> icon;
};

// Normal while playing, paused while paused, none otherwise.
progress progress_for(player_state state);
// Pause while playing, play otherwise (a click then plays or resumes).
play_icon icon_for(player_state state);
// Thousandths of the length for a position in percent, clamped to the
// length; 0 for a medium without one (a negative percent) or NaN.
std::uint64_t progress_value(float percent);

// The calls that bring the button from `last` to the player's state and
// position. `since_value` is the time since the value was last sent (ms).
// The state and the icon follow at once. While the bar shows, the value is
// sent as the bar appears and afterwards when it changed and `value_interval`
// has passed; never while there is no bar, since setting a value shows one.
update next_update(const shown& last, player_state state, float percent, std::uint64_t since_value);

// `last` with the update's calls made.
shown after(const shown& last, const update& calls);

} // namespace taskbar
