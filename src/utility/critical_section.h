// A recursive Win32 critical section that counts the holds taken on it.
#pragma once

#include "utility/lock_order.h"
#include "utility/platform.h"

#include <boost/shared_ptr.hpp>

namespace utility {

class critical_section {
public:
    critical_section() : hold_count(0) { ::InitializeCriticalSection(&section); }
    ~critical_section() { ::DeleteCriticalSection(&section); }
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;

    // Places the section in the lock order (utility/lock_order.h); set by
    // its owner before any other thread can take it. Does nothing where
    // the check is not compiled in.
#if TOLVIK_LOCK_ORDER_CHECK
    void set_rank(lock_rank r) { rank = r; }
#else
    void set_rank(lock_rank) {}
#endif

    // Holds currently taken (nested holds count each time); diagnostic only.
    volatile LONG hold_count;
    CRITICAL_SECTION section;
#if TOLVIK_LOCK_ORDER_CHECK
    lock_rank rank = lock_rank::none;
#endif
};

// A section shared between owners; the last owner deletes it.
typedef boost::shared_ptr<critical_section> shared_section;

inline shared_section make_shared_section(lock_rank rank = lock_rank::none)
{
    shared_section created(new critical_section);
    created->set_rank(rank);
    return created;
}

} // namespace utility
