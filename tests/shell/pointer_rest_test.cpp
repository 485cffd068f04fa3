/*
 * Replays one-second timer ticks against the rule that hides the cursor. Each sequence gets a
 * fresh pointer_rest and a last activity of 0 ms; resting_since takes the pointer's state at a
 * tick and gives the last activity the next tick starts from, and rested_long_enough decides from
 * it whether the cursor would hide.
 */
#include "shell/pointer_rest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ticks of the cursor timer, once a second, with the pointer as each one
// sees it; whether the cursor would hide at each. The last activity the
// window itself saw was at 0 s.
TEST(pointer_rest, the_cursor_hides_only_after_a_rest_over_the_picture)
{
    const LONGLONG second = 1000;
    struct tick {
        int at;  // seconds
        POINT position;
        bool over_picture;
        bool busy;
        bool hidden;
    };
    const POINT here{500, 400};
    const POINT there{520, 410};
    struct sequence {
        const char* name;
        std::vector<tick> ticks;
    };
    const sequence sequences[] = {
        {"resting over the picture: more than three whole seconds",
         {{1, here, true, false, false}, {3, here, true, false, false}, {4, here, true, false, true},
          {6, here, true, false, true}}},
        {"over a menu for ten seconds, then back over the picture",
         {{1, here, false, true, false}, {5, here, false, true, false}, {10, here, false, true, false},
          {11, here, true, false, false}, {13, here, true, false, false}, {14, here, true, false, true}}},
        {"over a dialogue, the disabled picture beside it",
         {{1, here, false, false, false}, {5, here, false, false, false}, {9, here, false, false, false}}},
        {"a slider drag held still",
         {{1, here, true, true, false}, {5, here, true, true, false}, {9, here, true, true, false},
          {10, here, true, false, false}, {14, here, true, false, true}}},
        {"moves only the timer sees, then a rest",
         {{1, here, true, false, false}, {2, there, true, false, false}, {3, here, true, false, false},
          {4, there, true, false, false}, {7, there, true, false, false}, {8, there, true, false, true}}},
    };
    for (const sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        pointer_rest rest;
        LONGLONG last_activity = 0;
        for (const tick& t : s.ticks) {
            SCOPED_TRACE(t.at);
            const LONGLONG now = t.at * second;
            // Feeding the result back in lets a menu, a drag or a move postpone the hiding. In the
            // menu sequence the rest runs from the tick at 10 s, so 13 s is exactly three seconds
            // and still shows the cursor, while 14 s hides it. The first tick must not count as a
            // move: the first sequence could not hide at 4 s if its rest began at 1 s.
            last_activity = rest.resting_since(now, last_activity, pointer_state{t.position, t.over_picture, t.busy});
            EXPECT_EQ(t.hidden, rested_long_enough(now, last_activity, second));
        }
    }
}

} // namespace
