#include "utility/time_format.h"

#include <cstring>

namespace utility {
namespace {

// The pattern waiting in a stream (pword), and whether the stream already
// carries the callback that looks after it (iword).
int pattern_slot()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}

int callback_slot()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}

wchar_t* copy_pattern(const wchar_t* pattern)
{
    const std::size_t length = std::wcslen(pattern);
    wchar_t* copy = new wchar_t[length + 1];
    std::memcpy(copy, pattern, (length + 1) * sizeof(wchar_t));
    return copy;
}

void pattern_callback(std::ios_base::event event, std::ios_base& stream, int slot)
{
    void*& stored = stream.pword(slot);
    switch (event) {
    case std::ios_base::erase_event:
        // The stream goes away, or copyfmt is about to overwrite its slots.
        delete[] static_cast<wchar_t*>(stored);
        stored = nullptr;
        break;
    case std::ios_base::copyfmt_event:
        // copyfmt copied the other stream's pointer: give this one its own.
        if (stored != nullptr) {
            // Out of memory: this stream loses the pattern (callbacks must
            // not throw), the other keeps it.
            try {
                stored = copy_pattern(static_cast<const wchar_t*>(stored));
            } catch (...) {
                stored = nullptr;
            }
        }
        break;
    case std::ios_base::imbue_event:
        break;
    }
}

} // namespace

void store_time_pattern(std::ios_base& stream, const wchar_t* pattern)
{
    const int slot = pattern_slot();
    long& registered = stream.iword(callback_slot());
    if (registered == 0) {
        stream.register_callback(&pattern_callback, slot);
        registered = 1;
    }
    void*& stored = stream.pword(slot);
    wchar_t* copy = pattern != nullptr ? copy_pattern(pattern) : nullptr;
    delete[] static_cast<wchar_t*>(stored);
    stored = copy;
}

std::unique_ptr<wchar_t[]> take_time_pattern(std::ios_base& stream)
{
    void*& stored = stream.pword(pattern_slot());
    std::unique_ptr<wchar_t[]> taken(static_cast<wchar_t*>(stored));
    stored = nullptr;
    return taken;
}

} // namespace utility
