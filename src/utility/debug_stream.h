// Output streams whose text goes to the debugger output, one
// OutputDebugString call per flush. utility::dout (narrow) and
// utility::wdout (wide) are the process's two trace streams.
#pragma once

#include "utility/platform.h"

#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace utility {

inline void output_debug_string(const char* text) { ::OutputDebugStringA(text); }
inline void output_debug_string(const wchar_t* text) { ::OutputDebugStringW(text); }

// Holds a raw section for one scope. The trace buffer cannot use
// critical_section: the lock-order check of those traces itself.
class section_hold {
public:
    explicit section_hold(CRITICAL_SECTION& s) : section(s) { ::EnterCriticalSection(&section); }
    ~section_hold() { ::LeaveCriticalSection(&section); }
    section_hold(const section_hold&) = delete;
    section_hold& operator=(const section_hold&) = delete;

private:
    CRITICAL_SECTION& section;
};

// All threads trace to the same two streams, so the buffer keeps each
// thread's text apart, behind a lock of its own: a flush emits the text of
// the thread that flushes, and a line is never split by another thread's
// output. There is no put area, so every character reaches xsputn or overflow.
template <class Char, class Traits = std::char_traits<Char>, class Allocator = std::allocator<Char>>
class basic_debugstringbuf : public std::basic_stringbuf<Char, Traits, Allocator> {
    typedef std::basic_stringbuf<Char, Traits, Allocator> base;
    typedef std::basic_string<Char, Traits, Allocator> text_type;

public:
    typedef typename base::int_type int_type;

    explicit basic_debugstringbuf(std::ios_base::openmode mode) : base(mode)
    {
        this->setp(nullptr, nullptr);
        ::InitializeCriticalSection(&guard);
    }
    ~basic_debugstringbuf() override
    {
        for (auto& thread_text : pending)
            if (!thread_text.second.empty()) output_debug_string(thread_text.second.c_str());
        ::DeleteCriticalSection(&guard);
    }

protected:
    int sync() override
    {
        text_type text;
        {
            section_hold hold(guard);
            auto found = pending.find(::GetCurrentThreadId());
            if (found != pending.end()) {
                text.swap(found->second);
                pending.erase(found);
            }
        }
        // The whole accumulated text as one zero-terminated string.
        if (!text.empty()) output_debug_string(text.c_str());
        return 0;
    }
    std::streamsize xsputn(const Char* text, std::streamsize count) override
    {
        // Appending may run out of memory: the hold is left on the way out.
        section_hold hold(guard);
        pending[::GetCurrentThreadId()].append(text, static_cast<size_t>(count));
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (Traits::eq_int_type(c, Traits::eof())) return Traits::not_eof(c);
        section_hold hold(guard);
        pending[::GetCurrentThreadId()].push_back(Traits::to_char_type(c));
        return c;
    }

private:
    CRITICAL_SECTION guard;
    std::map<DWORD, text_type> pending;
};

template <class Char, class Traits = std::char_traits<Char>, class Allocator = std::allocator<Char>>
class basic_debugostringstream : public std::basic_ostream<Char, Traits> {
    typedef basic_debugstringbuf<Char, Traits, Allocator> buffer_type;

public:
    basic_debugostringstream() : basic_debugostringstream(new buffer_type(std::ios_base::out)) {}
    ~basic_debugostringstream() override { delete buffer; }
    basic_debugostringstream(const basic_debugostringstream&) = delete;
    basic_debugostringstream& operator=(const basic_debugostringstream&) = delete;

private:
    explicit basic_debugostringstream(buffer_type* b) : std::basic_ostream<Char, Traits>(b), buffer(b) {}
    buffer_type* buffer;
};

typedef basic_debugostringstream<char> debugostringstream;
typedef basic_debugostringstream<wchar_t> wdebugostringstream;

// The process's two trace streams, created on first access during static
// initialisation and destroyed at exit (wide first, then narrow).
class debug_streams {
public:
    debugostringstream narrow;
    wdebugostringstream wide;

    // Throws std::logic_error("Dead Reference Detected") once when asked
    // after destruction; a later request creates the streams again.
    static debug_streams& instance();

private:
    debug_streams() = default;
    static void destroy();
};

// Each translation unit takes its own reference at static initialisation.
static std::ostream& dout = debug_streams::instance().narrow;
static std::wostream& wdout = debug_streams::instance().wide;

} // namespace utility
