#include "render/device_setup.h"

#include "utility/com_error.h"

namespace {

const UINT sdk_version = 32;

struct render_state_value {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

struct sampler_state_value {
    D3DSAMPLERSTATETYPE state;
    DWORD value;
};

// Set once per device, in this order; nothing else sets render or sampler states.
const render_state_value render_states[] = {
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    // Nothing is depth-tested: the device has no depth buffer.
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
};

const sampler_state_value sampler_states[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
};

typedef HRESULT(WINAPI* create_ex_function)(UINT, IDirect3D9Ex**);

} // namespace

const DWORD device_behaviour_flags =
    D3DCREATE_NOWINDOWCHANGES | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;

IDirect3D9Ptr create_direct3d_object()
{
    IDirect3D9Ptr created;
    // The extended object where the system has one; it is used only as IDirect3D9.
    HMODULE d3d9 = ::GetModuleHandleW(L"d3d9.dll");
    create_ex_function create_ex =
        d3d9 != nullptr ? reinterpret_cast<create_ex_function>(::GetProcAddress(d3d9, "Direct3DCreate9Ex")) : nullptr;
    if (create_ex != nullptr) {
        IDirect3D9Ex* extended = nullptr;
        const HRESULT hr = create_ex(sdk_version, &extended);
        if (hr == S_OK && extended != nullptr)
            created.Attach(extended);
        else if (extended != nullptr)
            extended->Release();
    }
    if (!created) created.Attach(utility::com_check_pointer(::Direct3DCreate9(sdk_version)));
    return created;
}

D3DPRESENT_PARAMETERS presentation_parameters(const D3DDISPLAYMODE& mode, HWND window)
{
    D3DPRESENT_PARAMETERS p = {};
    // The back buffer has the desktop's size, so resizing the window never
    // needs a new device; each frame uses the window's share of it.
    p.BackBufferWidth = mode.Width;
    p.BackBufferHeight = mode.Height;
    p.BackBufferFormat = mode.Format;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
    // Presenting a region of the buffer takes the copy swap effect.
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.hDeviceWindow = window;
    p.Windowed = TRUE;
    // What is drawn is drawn in order: the picture, the bands, the caption
    // (all of one opaque colour), the text. A depth buffer of the back
    // buffer's size would be 4 MiB at 1920 × 1080 and change no pixel.
    p.EnableAutoDepthStencil = FALSE;
    p.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    p.Flags = D3DPRESENTFLAG_VIDEO;
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return p;
}

void set_device_states(IDirect3DDevice9* device)
{
    for (const render_state_value& s : render_states) utility::com_check(device->SetRenderState(s.state, s.value));
    for (const sampler_state_value& s : sampler_states) utility::com_check(device->SetSamplerState(0, s.state, s.value));
}
