#include "process_counters.h"

#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cwchar>

namespace leak_test {

namespace {

// Kernel handles are multiples of 4. A run of unused values this long is
// taken as the end of the table.
const ULONG_PTR handle_probe_gap = 4096;

bool is_registry_key(HANDLE handle)
{
    alignas(8) unsigned char buffer[512];
    ULONG length = 0;
    if (::NtQueryObject(handle, ObjectTypeInformation, buffer, sizeof buffer, &length) != 0) return false;
    const auto* type = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
    return type->TypeName.Length == 3 * sizeof(wchar_t) && std::wcsncmp(type->TypeName.Buffer, L"Key", 3) == 0;
}

counter kernel_handles()
{
    DWORD count = 0;
    // Every process holds some handles, so 0 means the count is not kept.
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count != 0)
        return {count, count, "GetProcessHandleCount"};
    long long live = 0, keys = 0;
    ULONG_PTR gap = 0;
    for (ULONG_PTR value = 4; gap < handle_probe_gap; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!::GetHandleInformation(handle, &flags)) {
            ++gap;
            continue;
        }
        gap = 0;
        ++live;
        if (is_registry_key(handle)) ++keys;
    }
    // Wine's filter graph leaks 36 registry keys with every RenderFile
    // (a bare graph of the test's own does the same); the player opens none.
    return {live, live - keys, "GetHandleInformation over the handle values", "registry keys"};
}

// Wine resolves a GDI or USER handle given by its 16-bit index alone, so
// the index space can be walked; Windows needs none of this.
counter gdi_objects()
{
    ::SetLastError(0);
    const DWORD count = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (count != 0 || ::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return {count, count, "GetGuiResources"};
    long long live = 0, window_dcs = 0;
    for (ULONG_PTR index = 1; index < 0x10000; ++index) {
        const DWORD type = ::GetObjectType(reinterpret_cast<HGDIOBJ>(index));
        if (type == 0) continue;
        ++live;
        if (type == OBJ_DC || type == OBJ_REGION) ++window_dcs;
    }
    // Wine's Direct3D keeps a GL context, with a window DC and its region,
    // for every thread that has used a device, after the thread has ended:
    // one pair for each streaming thread. The player makes memory DCs only,
    // and no regions.
    return {live, live - window_dcs, "GetObjectType over the GDI handle indices", "window DCs and regions"};
}

struct window_census {
    DWORD process;
    long long count;
};

BOOL CALLBACK count_window(HWND window, LPARAM context)
{
    window_census* census = reinterpret_cast<window_census*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == census->process) ++census->count;
    ::EnumChildWindows(window, &count_window, context);
    return TRUE;
}

counter user_objects()
{
    ::SetLastError(0);
    const DWORD count = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    if (count != 0 || ::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return {count, count, "GetGuiResources"};
    // Windows of this process (top-level ones with their children, and
    // message-only ones), and the menus, accelerator tables, icons and
    // cursors it holds.
    window_census census{::GetCurrentProcessId(), 0};
    ::EnumWindows(&count_window, reinterpret_cast<LPARAM>(&census));
    for (HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
         window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
        count_window(window, reinterpret_cast<LPARAM>(&census));
    long long live = census.count;
    // USER handles are even values from 0x20 on.
    for (ULONG_PTR value = 0x20; value < 0x10000; value += 2) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        if (::IsMenu(static_cast<HMENU>(handle))) {
            ++live;
        } else if (::CopyAcceleratorTableW(static_cast<HACCEL>(handle), nullptr, 0) > 0) {
            ++live;
        } else {
            ICONINFO icon = {};
            if (::GetIconInfo(static_cast<HICON>(handle), &icon)) {
                ++live;
                // Copies made for the caller.
                if (icon.hbmMask != nullptr) ::DeleteObject(icon.hbmMask);
                if (icon.hbmColor != nullptr) ::DeleteObject(icon.hbmColor);
            }
        }
    }
    return {live, live, "windows, menus, accelerators and icons by handle index"};
}

long long committed_private_regions()
{
    long long sum = 0;
    const char* address = nullptr;
    MEMORY_BASIC_INFORMATION region;
    while (::VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) sum += static_cast<long long>(region.RegionSize);
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return sum;
}

void describe(std::ostream& out, const char* name, const counter& c)
{
    out << "  " << name << ": " << c.source;
    if (c.left_out != nullptr) out << " (bounded without " << c.left_out << ")";
    out << "\n";
}

void show(std::ostream& out, const char* name, const counter& c)
{
    out << name << ' ' << c.total;
    if (c.bounded != c.total) out << " (" << c.bounded << " without " << c.left_out << ")";
}

} // namespace

process_counters read_process_counters()
{
    process_counters c;
    // Read first, so that the walks below do not count themselves.
    c.heap_bytes = live_heap_bytes();
    c.heap_blocks = live_heap_blocks();
    c.handles = kernel_handles();
    c.gdi_objects = gdi_objects();
    c.user_objects = user_objects();
    c.private_bytes = read_private_bytes();
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory))
        c.pagefile_bytes = static_cast<long long>(memory.PagefileUsage);
    return c;
}

counter read_private_bytes()
{
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    const BOOL read =
        ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    // Wine fills only the shorter record, and says so in cb.
    if (read && memory.cb >= sizeof memory && memory.PrivateUsage != 0) {
        const auto bytes = static_cast<long long>(memory.PrivateUsage);
        return {bytes, bytes, "PrivateUsage"};
    }
    const long long bytes = committed_private_regions();
    return {bytes, bytes, "committed private regions (VirtualQuery)"};
}

std::ostream& operator<<(std::ostream& out, const process_counters& c)
{
    show(out, "handles", c.handles);
    show(out, ", GDI", c.gdi_objects);
    show(out, ", USER", c.user_objects);
    show(out, ", private bytes", c.private_bytes);
    return out << ", pagefile bytes " << c.pagefile_bytes << ", C++ heap " << c.heap_bytes << " bytes in "
               << c.heap_blocks << " blocks";
}

void describe_sources(std::ostream& out, const process_counters& c)
{
    describe(out, "handles", c.handles);
    describe(out, "GDI objects", c.gdi_objects);
    describe(out, "USER objects", c.user_objects);
    describe(out, "private bytes", c.private_bytes);
}

} // namespace leak_test
