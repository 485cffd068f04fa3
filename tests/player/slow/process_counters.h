// What the process holds of the system: kernel handles, GDI and USER
// objects, private memory, and the live blocks of this program's C++ heap.
//
// Each figure comes from the platform's own counter where it has one.
// Wine 8 has none of them (the handle count reads 0, GetGuiResources fails
// with ERROR_CALL_NOT_IMPLEMENTED, PrivateUsage is not filled in), so there
// the objects are counted by walking the handle spaces and the address
// space, and the kinds of object that only Wine itself leaves behind are
// counted apart (see `bounded`).
#pragma once

#include <ostream>

namespace leak_test {

struct counter {
    long long total = 0;
    // What a leak bound applies to: the total, less the kinds of object
    // that Wine's own components leak and the player never makes.
    long long bounded = 0;
    // Where the figure comes from, and what `bounded` leaves out.
    const char* source = "";
    const char* left_out = nullptr;
};

struct process_counters {
    counter handles;
    counter gdi_objects;
    counter user_objects;
    counter private_bytes;
    // PagefileUsage: on Windows the private commit again; under Wine the
    // process's anonymous resident memory, Unix side (GStreamer, the GL
    // driver) included.
    long long pagefile_bytes = 0;
    // Operator new blocks of this program (the player's C++ objects).
    long long heap_bytes = 0;
    long long heap_blocks = 0;
};

process_counters read_process_counters();
// The private bytes alone, cheap enough to read after every cycle.
counter read_private_bytes();

// Live blocks and bytes handed out by this program's operator new.
long long live_heap_bytes();
long long live_heap_blocks();

std::ostream& operator<<(std::ostream& out, const process_counters& c);
// Which source each figure came from.
void describe_sources(std::ostream& out, const process_counters& c);

} // namespace leak_test
