// The times the player shows: a position and a length as a clock reads them
// ("1:23", "1:02:03"), and the two together ("1:23 / 10:00").
#pragma once

#include <cstdint>
#include <string>

namespace utility {

// 100-ns units, as DirectShow counts them.
const std::int64_t units_per_second = 10000000;

// Whole seconds (truncated; a negative time is 0) as m:ss, or h:mm:ss when
// `with_hours`.
std::wstring clock_text(std::int64_t units, bool with_hours);

// "elapsed / total", both with hours when either reaches an hour so that
// the two read alike; the elapsed time alone when the duration is unknown
// (not above 0).
std::wstring elapsed_and_total(std::int64_t elapsed, std::int64_t duration);

} // namespace utility
