#include "utility/debug_stream.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace utility {
namespace {

alignas(debug_streams) unsigned char storage[sizeof(debug_streams)];
debug_streams* streams_instance = nullptr;
bool streams_destroyed = false;

} // namespace

debug_streams& debug_streams::instance()
{
    if (streams_instance == nullptr) {
        if (streams_destroyed) {
            streams_destroyed = false;
            throw std::logic_error("Dead Reference Detected");
        }
        streams_instance = new (storage) debug_streams;
        std::atexit(&debug_streams::destroy);
    }
    return *streams_instance;
}

void debug_streams::destroy()
{
    // Members go in reverse order: the wide stream, then the narrow one,
    // each emitting what was never flushed.
    streams_instance->~debug_streams();
    streams_instance = nullptr;
    streams_destroyed = true;
}

} // namespace utility
