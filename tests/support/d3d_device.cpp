/*
 * Makes a popup window and a Direct3D 9 device on it, and takes both down again in an order that
 * keeps the window alive for as long as the device. Failures surface as exceptions that carry the
 * HRESULT, and release lets a test count the references still held.
 */
#include "support/d3d_device.h"

#include "render/device_setup.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace test_support {
namespace {

const wchar_t window_class[] = L"tolvik_test_d3d_window";

// Gives for example "Direct3DCreate9 failed: 80004005" for E_FAIL.
std::runtime_error failure(const char* what, HRESULT hr)
{
    std::ostringstream text;
    text << what << " failed: " << std::hex << static_cast<unsigned long>(hr);
    return std::runtime_error(text.str());
}

void register_window_class()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = window_class;
    // Each device calls this and the class is not unregistered, so from the second one on it
    // already exists.
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw failure("RegisterClassExW", HRESULT_FROM_WIN32(::GetLastError()));
}

} // namespace

d3d_device::d3d_device()
{
    register_window_class();
    hwnd = ::CreateWindowExW(0, window_class, L"d3d test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) throw failure("CreateWindowExW", HRESULT_FROM_WIN32(::GetLastError()));
    try {
        // Attach takes over the reference that Direct3DCreate9 returns, without adding one.
        direct3d.Attach(::Direct3DCreate9(D3D_SDK_VERSION));
        if (!direct3d) throw failure("Direct3DCreate9", E_FAIL);

        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = hwnd;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        IDirect3DDevice9* created = nullptr;
        const HRESULT hr = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, device_behaviour_flags,
                                                  &parameters, &created);
        if (FAILED(hr)) throw failure("IDirect3D9::CreateDevice", hr);
        device.Attach(created);
    } catch (...) {
        // The destructor does not run for a constructor that throws, and the member would
        // otherwise be released only after the window was destroyed.
        direct3d = nullptr;
        ::DestroyWindow(hwnd);
        throw;
    }
}

d3d_device::~d3d_device()
{
    device = nullptr;
    direct3d = nullptr;
    ::DestroyWindow(hwnd);
}

ULONG d3d_device::release()
{
    if (!device) return 0;
    // Detach empties the pointer without releasing, so this is the one Release for it and a later
    // call returns 0.
    const ULONG left = device.Detach()->Release();
    return left;
}

} // namespace test_support
