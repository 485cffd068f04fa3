#include "support/d3d_device.h"

namespace test_support {
namespace {

const wchar_t window_class[] = L"tolvik test device window";

void register_window_class()
{
    WNDCLASSW description = {};
    description.lpfnWndProc = ::DefWindowProcW;
    description.hInstance = ::GetModuleHandleW(nullptr);
    description.lpszClassName = window_class;
    ::RegisterClassW(&description);  // fails harmlessly when already registered
}

} // namespace

d3d_device::d3d_device() : result(E_FAIL), window(nullptr)
{
    register_window_class();
    window = ::CreateWindowExW(0, window_class, L"", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        result = HRESULT_FROM_WIN32(::GetLastError());
        return;
    }
    direct3d.Attach(::Direct3DCreate9(D3D_SDK_VERSION));
    if (!direct3d) return;

    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    parameters.hDeviceWindow = window;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &parameters,
                                    &device);
}

d3d_device::~d3d_device()
{
    device = nullptr;
    direct3d = nullptr;
    if (window != nullptr) ::DestroyWindow(window);
}

ULONG reference_count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

} // namespace test_support
