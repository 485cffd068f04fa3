// Whether the process runs under Wine: its ntdll exports wine_get_version.
// Only for the few places where the program makes up for what Wine does
// differently; the platform's own behaviour is used everywhere else.
#pragma once

#include "utility/platform.h"

namespace utility {

inline bool under_wine()
{
    static const bool wine = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

} // namespace utility
