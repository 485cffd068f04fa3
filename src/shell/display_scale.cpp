/*
 * Tries the per-window DPI call first, then the screen's LOGPIXELSX, and ends with default_dpi, so
 * the result is never 0.
 */
#include "shell/display_scale.h"

#include "utility/scope_guard.h"

namespace {

typedef UINT(WINAPI* dpi_for_window_function)(HWND);

} // namespace

unsigned window_dpi(HWND window)
{
    // Looked up: the program also starts on systems without it.
    static const dpi_for_window_function dpi_for_window = reinterpret_cast<dpi_for_window_function>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
    if (dpi_for_window != nullptr && window != nullptr) {
        const UINT dpi = dpi_for_window(window);
        // Zero is how the call reports failure, for instance on an invalid window; the screen's
        // value then serves.
        if (dpi != 0) return dpi;
    }
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) return default_dpi;
    utility::scope_guard release([screen] { ::ReleaseDC(nullptr, screen); });
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    return dpi > 0 ? static_cast<unsigned>(dpi) : default_dpi;
}
