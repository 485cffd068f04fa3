// Whether the pointer rests over the picture, which is the only place the
// cursor hides in full screen: over the program's own menus and dialogues,
// and during a drag of the window or of a slider, it stays.
#pragma once

#include "utility/platform.h"

#include <optional>

// The pointer as the cursor timer sees it at a tick.
struct pointer_state {
    POINT position;     // screen coordinates
    bool over_picture;  // the player window itself is under it and takes input
    bool busy;          // a menu is open, or a drag holds the mouse capture
};

// Reads the pointer for the player window, on the window's thread.
pointer_state read_pointer(HWND window);

// Follows the pointer from tick to tick of the cursor timer. The window's
// mouse messages do not tell all of it: the menus and dialogues run their
// own loops and take the messages, and a drag of the on-screen controls
// takes the moves, while the timer goes on ticking in all of them.
class pointer_rest {
public:
    // One tick: the time from which the pointer has rested over the
    // picture, given the last mouse activity the window saw. A pointer that
    // moved since the last tick, is not over the picture, or is busy has not
    // rested: that is `now`.
    LONGLONG resting_since(LONGLONG now, LONGLONG last_activity, const pointer_state& pointer);

private:
    std::optional<POINT> previous;
};

// Whether a rest since `since` has lasted more than three whole seconds.
bool rested_long_enough(LONGLONG now, LONGLONG since, LONGLONG frequency);
