/*
 * Turns 100-ns times into clock text; both functions go through whole_seconds, so the choice of
 * format and the digits shown rest on the same truncated value.
 */
#include "utility/clock_text.h"

#include <algorithm>
#include <cwchar>

namespace utility {

namespace {

const std::int64_t seconds_per_hour = 3600;

std::int64_t whole_seconds(std::int64_t units) { return std::max<std::int64_t>(units, 0) / units_per_second; }

} // namespace

std::wstring clock_text(std::int64_t units, bool with_hours)
{
    const std::int64_t seconds = whole_seconds(units);
    wchar_t text[32];
    // 3723 seconds give 1:02:03 here; without hours the minutes run on past 59, giving 62:03.
    if (with_hours)
        std::swprintf(text, 32, L"%lld:%02lld:%02lld", static_cast<long long>(seconds / seconds_per_hour),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::swprintf(text, 32, L"%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

std::wstring elapsed_and_total(std::int64_t elapsed, std::int64_t duration)
{
    const bool known = duration > 0;
    // One time reaching 3600 whole seconds switches both, so 83 s of 3600 s reads 0:01:23 /
    // 1:00:00.
    const bool with_hours =
        whole_seconds(elapsed) >= seconds_per_hour || (known && whole_seconds(duration) >= seconds_per_hour);
    if (!known) return clock_text(elapsed, with_hours);
    return clock_text(elapsed, with_hours) + L" / " + clock_text(duration, with_hours);
}

} // namespace utility
