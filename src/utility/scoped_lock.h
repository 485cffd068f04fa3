// Scope-bound holds on a critical_section. Each records the call site that
// took it, so that a hung process shows who holds which section.
#pragma once

#include "utility/critical_section.h"

namespace utility {

class scoped_lock {
public:
    // Force-inlined so that the recorded addresses are those of the
    // function that declares the lock.
    UTILITY_FORCEINLINE explicit scoped_lock(critical_section& s)
        : return_address(UTILITY_RETURN_ADDRESS()), frame_address(UTILITY_FRAME_ADDRESS()), section(&s)
    {
#if TOLVIK_LOCK_ORDER_CHECK
        if (s.rank != lock_rank::none) lock_order::acquiring(s);
#endif
        ::EnterCriticalSection(&section->section);
        ::InterlockedIncrement(&section->hold_count);
    }
    ~scoped_lock()
    {
#if TOLVIK_LOCK_ORDER_CHECK
        if (section->rank != lock_rank::none) lock_order::releasing(*section);
#endif
        ::InterlockedDecrement(&section->hold_count);
        ::LeaveCriticalSection(&section->section);
    }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;

    void* return_address;
    void* frame_address;
    critical_section* section;
};

class scoped_try_lock {
public:
    UTILITY_FORCEINLINE explicit scoped_try_lock(critical_section& s)
        : return_address(UTILITY_RETURN_ADDRESS()), frame_address(UTILITY_FRAME_ADDRESS()), section(&s), locked(false)
    {
        if (::TryEnterCriticalSection(&section->section) == TRUE) {
            ::InterlockedIncrement(&section->hold_count);
            locked = true;
#if TOLVIK_LOCK_ORDER_CHECK
            if (s.rank != lock_rank::none) lock_order::acquired_without_wait(s);
#endif
        }
    }
    ~scoped_try_lock()
    {
        if (locked) {
#if TOLVIK_LOCK_ORDER_CHECK
            if (section->rank != lock_rank::none) lock_order::releasing(*section);
#endif
            ::InterlockedDecrement(&section->hold_count);
            ::LeaveCriticalSection(&section->section);
        }
    }
    scoped_try_lock(const scoped_try_lock&) = delete;
    scoped_try_lock& operator=(const scoped_try_lock&) = delete;

    void* return_address;
    void* frame_address;
    critical_section* section;
    bool locked;
};

} // namespace utility
