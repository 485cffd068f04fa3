// A recursive Win32 critical section that counts the holds taken on it.
#pragma once

#include "utility/platform.h"

#include <boost/shared_ptr.hpp>

namespace utility {

class critical_section {
public:
    critical_section() : hold_count(0) { ::InitializeCriticalSection(&section); }
    ~critical_section() { ::DeleteCriticalSection(&section); }
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;

    // Holds currently taken (nested holds count each time); diagnostic only.
    volatile LONG hold_count;
    CRITICAL_SECTION section;
};

// A section shared between owners; the last owner deletes it.
typedef boost::shared_ptr<critical_section> shared_section;

inline shared_section make_shared_section() { return shared_section(new critical_section); }

} // namespace utility
