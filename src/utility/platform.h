// Windows headers in the order the program needs them, and the few
// compiler differences between MSVC and mingw-w64, kept in one place.
#pragma once

#include <winsock2.h>
#include <windows.h>

#if defined(_MSC_VER)
#include <intrin.h>
#define UTILITY_FORCEINLINE __forceinline
#define UTILITY_RETURN_ADDRESS() _ReturnAddress()
#define UTILITY_FRAME_ADDRESS() _AddressOfReturnAddress()
#else
#define UTILITY_FORCEINLINE inline __attribute__((always_inline))
#define UTILITY_RETURN_ADDRESS() __builtin_return_address(0)
// With a frame pointer the return address sits one slot above it.
#define UTILITY_FRAME_ADDRESS() (static_cast<void**>(__builtin_frame_address(0)) + 1)
#endif
