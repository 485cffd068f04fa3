// The order in which a thread may take the program's named locks, and a
// check of it. A thread holding a ranked lock may take only locks of a
// higher rank; taking again a lock it already holds is always allowed, and
// unranked locks are not checked. The ranks are one line through every
// pair the program nests: player_lock -> size_lock, player_lock -> scene
// lock -> controls lock, presenter lock -> stream lock, presenter lock ->
// size_lock, stream lock -> scene lock -> controls lock, size_lock -> scene
// lock (the mouse handlers) and size_lock -> controls lock (a refit
// shortens the caption). Nothing takes player_lock while holding size_lock.
//
// The check is compiled in debug builds and wherever TOLVIK_LOCK_ORDER_CHECK
// is defined to 1 (the CMake option of that name); elsewhere the ranks are
// not stored and the locks cost what they cost without it.
#pragma once

#include "utility/platform.h"

#include <cstddef>

#if !defined(TOLVIK_LOCK_ORDER_CHECK)
#if defined(NDEBUG)
#define TOLVIK_LOCK_ORDER_CHECK 0
#else
#define TOLVIK_LOCK_ORDER_CHECK 1
#endif
#endif

namespace utility {

class critical_section;

enum class lock_rank : int {
    none = 0,
    player = 1,     // tolvik::player_lock
    presenter = 2,  // the allocator-presenter's lock
    stream = 3,     // the presenter's per-stream locks
    size = 4,       // tolvik::size_lock
    scene = 5,      // the scene's lock
    controls = 6,   // the on-screen controls' lock
};

// "player_lock", "presenter lock", "stream lock", "size_lock", "scene lock",
// "controls lock"; "unranked lock" for none.
const char* lock_rank_name(lock_rank rank);

namespace lock_order {

// A lock about to be waited for while the thread holds one of the same or
// a higher rank.
struct violation {
    DWORD thread_id;
    lock_rank held;  // the highest rank the thread holds
    lock_rank taken;
    const critical_section* held_section;
    const critical_section* taken_section;
};

// Runs on the violating thread after the trace line "Lock order violation:
// <taken> taken while holding <held>" and before the wait. The default
// breaks into an attached debugger, and without one aborts. Returns the
// handler it replaces; null restores the default.
typedef void (*violation_handler)(const violation&);
violation_handler set_violation_handler(violation_handler handler);

#if TOLVIK_LOCK_ORDER_CHECK
// Hooks of scoped_lock and scoped_try_lock, for ranked sections only.
// `acquiring` checks and records before a wait; `acquired_without_wait`
// records a successful try (it cannot deadlock, so it is not checked, but
// what is taken after it is); `releasing` forgets one hold.
void acquiring(const critical_section& section);
void acquired_without_wait(const critical_section& section);
void releasing(const critical_section& section);

// The distinct ranked locks the calling thread holds.
std::size_t held_count();
#endif

} // namespace lock_order
} // namespace utility
