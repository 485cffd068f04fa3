// A stream manipulator for broken-down times:
//   stream << utility::time_format(L"%Y%m%dT%H%M%SZ") << tm_value;
// The manipulator keeps a copy of the pattern in the stream itself; the
// next insertion of a std::tm takes it out again and writes the time
// through the wide time_put facet of the stream's locale. A locale without
// that facet makes the insertion throw std::bad_cast.
#pragma once

#include <ctime>
#include <cwchar>
#include <iterator>
#include <locale>
#include <memory>
#include <ostream>
#include <typeinfo>

namespace utility {

class time_format {
public:
    // The pattern in the C library's strftime notation; copied on insertion.
    explicit time_format(const wchar_t* pattern) : pattern(pattern) {}

    const wchar_t* pattern;
};

// The facet lookup failed; the text matches the other standard libraries'.
class missing_time_facet : public std::bad_cast {
public:
    const char* what() const noexcept override { return "bad cast"; }
};

// The per-stream slot behind the manipulator: storing a pattern replaces
// the one waiting there; taking it leaves the slot empty. Pattern copies
// follow the stream through copyfmt and are freed with it.
void store_time_pattern(std::ios_base& stream, const wchar_t* pattern);
std::unique_ptr<wchar_t[]> take_time_pattern(std::ios_base& stream);

// Used when a std::tm is inserted with no pattern waiting: the locale's
// own date and time representation.
const wchar_t* const default_time_pattern = L"%c";

template <class Traits>
std::basic_ostream<wchar_t, Traits>& operator<<(std::basic_ostream<wchar_t, Traits>& stream, const time_format& format)
{
    store_time_pattern(stream, format.pattern);
    return stream;
}

template <class Traits>
std::basic_ostream<wchar_t, Traits>& operator<<(std::basic_ostream<wchar_t, Traits>& stream, const std::tm& time)
{
    typedef std::ostreambuf_iterator<wchar_t, Traits> iterator;
    typedef std::time_put<wchar_t, iterator> facet_type;

    std::unique_ptr<wchar_t[]> taken = take_time_pattern(stream);
    const wchar_t* pattern = taken ? taken.get() : default_time_pattern;

    const std::locale locale = stream.getloc();
    if (!std::has_facet<facet_type>(locale)) throw missing_time_facet();
    const facet_type& facet = std::use_facet<facet_type>(locale);

    typename std::basic_ostream<wchar_t, Traits>::sentry ok(stream);
    if (!ok) return stream;
    iterator end = facet.put(iterator(stream), stream, stream.fill(), &time, pattern, pattern + std::wcslen(pattern));
    if (end.failed()) stream.setstate(std::ios_base::badbit);
    stream.width(0);
    return stream;
}

} // namespace utility
