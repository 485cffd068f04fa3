#include "render/renderer_device_change.h"

#include "utility/platform.h"

bool renderer_follows_device_change()
{
    // Wine's ntdll exports its version; no Windows ntdll does.
    static const bool wine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return !wine;
}
