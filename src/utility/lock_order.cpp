/*
 * Tracks, per thread, which ranked sections are held and how often, and compares a section about
 * to be waited for with that table. The table is thread-local, so it needs no lock of its own.
 * Violations are traced to dout, then passed to one process-wide handler kept in an atomic.
 */
#include "utility/lock_order.h"

#include "utility/critical_section.h"
#include "utility/debug_stream.h"

#include <atomic>
#include <cstdlib>

namespace utility {

const char* lock_rank_name(lock_rank rank)
{
    switch (rank) {
    case lock_rank::player: return "player_lock";
    case lock_rank::presenter: return "presenter lock";
    case lock_rank::stream: return "stream lock";
    case lock_rank::size: return "size_lock";
    case lock_rank::scene: return "scene lock";
    case lock_rank::controls: return "controls lock";
    default: return "unranked lock";
    }
}

namespace lock_order {
namespace {

void break_or_abort(const violation&)
{
    if (::IsDebuggerPresent()) {
        ::DebugBreak();
    } else {
        std::abort();
    }
}

std::atomic<violation_handler> current_handler{&break_or_abort};

} // namespace

violation_handler set_violation_handler(violation_handler handler)
{
    // Null becomes the default here, so acquiring can call the loaded handler without testing it.
    return current_handler.exchange(handler != nullptr ? handler : &break_or_abort);
}

#if TOLVIK_LOCK_ORDER_CHECK
namespace {

// The ranked sections this thread holds, in the order first taken, each
// with its number of holds. A thread holds a handful at most; past the
// capacity further sections go unchecked.
struct held_section {
    const critical_section* section;
    lock_rank rank;
    unsigned holds;
};

struct held_sections {
    held_section entries[16];
    std::size_t count;

    held_section* find(const critical_section& s)
    {
        for (std::size_t i = count; i-- > 0;)
            if (entries[i].section == &s) return &entries[i];
        return nullptr;
    }
    void add(const critical_section& s)
    {
        if (count < sizeof entries / sizeof entries[0]) entries[count++] = {&s, s.rank, 1};
    }
};

// Zero-initialised, trivially destroyed: no per-thread set-up or clean-up.
thread_local held_sections held;

void record(const critical_section& s)
{
    if (held_section* entry = held.find(s)) {
        ++entry->holds;
    } else {
        held.add(s);
    }
}

} // namespace

void acquiring(const critical_section& s)
{
    // Looked up before the rank test: a section taken again would otherwise match its own rank and
    // be reported.
    if (held_section* entry = held.find(s)) {
        ++entry->holds;  // taken again: the thread already owns it
        return;
    }
    // The last entry need not be the highest, since a successful try may add a lower rank. With
    // scene (5) held and size (4) then tried, waiting for another scene lock compares 5 >= 5 and
    // is reported.
    const held_section* highest = nullptr;
    for (std::size_t i = 0; i < held.count; ++i)
        if (highest == nullptr || held.entries[i].rank > highest->rank) highest = &held.entries[i];
    if (highest != nullptr && highest->rank >= s.rank) {
        const violation v{::GetCurrentThreadId(), highest->rank, s.rank, highest->section, &s};
        dout << "Lock order violation: " << lock_rank_name(v.taken) << " taken while holding "
             << lock_rank_name(v.held) << std::endl;
        current_handler.load()(v);
    }
    // Also reached when the handler returns, so the later release finds its entry.
    held.add(s);
}

void acquired_without_wait(const critical_section& s) { record(s); }

void releasing(const critical_section& s)
{
    // A section dropped by a full table has no entry and is ignored.
    held_section* entry = held.find(s);
    if (entry == nullptr || --entry->holds != 0) return;
    const std::size_t index = static_cast<std::size_t>(entry - held.entries);
    // Closes the gap and keeps the order: releasing the second of three moves the third to index
    // 1, leaving count 2.
    for (std::size_t i = index + 1; i < held.count; ++i) held.entries[i - 1] = held.entries[i];
    --held.count;
}

std::size_t held_count() { return held.count; }
#endif

} // namespace lock_order
} // namespace utility
