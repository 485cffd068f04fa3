// This program's operator new and delete, counting the live blocks. Every
// C++ object the player makes (the presenter, the scene's parts, strings,
// lists, maps) comes from here; the platform's own allocations do not.
#include "process_counters.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> live_bytes(0);
std::atomic<long long> live_blocks(0);

// The block's size is kept in front of it, in a header that keeps the
// alignment malloc gives.
const std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size) noexcept
{
    void* block = std::malloc(size + header);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    live_bytes += static_cast<long long>(size);
    ++live_blocks;
    return static_cast<char*>(block) + header;
}

void release(void* pointer) noexcept
{
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - header;
    live_bytes -= static_cast<long long>(*static_cast<std::size_t*>(block));
    --live_blocks;
    std::free(block);
}

void* allocate_or_throw(std::size_t size)
{
    void* pointer = allocate(size);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}

} // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }

namespace leak_test {

long long live_heap_bytes() { return live_bytes; }
long long live_heap_blocks() { return live_blocks; }

} // namespace leak_test
