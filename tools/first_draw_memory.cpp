// What the first draw call costs in resident memory, one way of drawing a
// triangle at a time: the device is made by the player's own code (the
// extended object, the display-sized back buffer, the behaviour flags and
// render states) on a 320 x 240 window, one frame is cleared and presented,
// then each way given draws its triangle and presents, in turn on the same
// device. It prints the process's working set and its peak (under Wine the
// process's VmRSS and VmHWM) at the start, after the device, after the
// cleared frame and after each way's frame, with how long that frame took.
//
//   first_draw_memory WAY...
//
// WAY: clear        no draw call at all
//      stretch      StretchRect of a render-target texture, no draw call
//      default      default-pool vertex buffer, D3DUSAGE_WRITEONLY, locked with 0
//      readable     default-pool vertex buffer without WRITEONLY, locked with 0
//      dynamic      default-pool vertex buffer, DYNAMIC|WRITEONLY, locked with DISCARD
//      sysmem       system-memory vertex buffer
//      up           DrawPrimitiveUP
//      indexed_up   DrawIndexedPrimitiveUP
//      mesh         an ID3DXMesh (system-memory options) drawn with DrawSubset
//      mesh_default an ID3DXMesh in the default pool with the caption's options
//                   (32-bit indices, N-patches usage)
//      mesh_managed an ID3DXMesh in the managed pool (the plain object, as
//                   the extended device has no managed pool)
#include "render/device_setup.h"
#include "utility/com_error.h"
#include "utility/com_ptr.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

struct vertex {
    float x, y, z, rhw;
    DWORD diffuse;
};
const DWORD vertex_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
const vertex triangle[3] = {{10, 10, 0.5f, 1, 0xffff0000}, {100, 10, 0.5f, 1, 0xff00ff00}, {10, 100, 0.5f, 1, 0xff0000ff}};
const WORD triangle_indices[3] = {0, 1, 2};

// The working set and its peak in MiB; under Wine these are VmRSS and VmHWM.
std::string memory_line()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return "n/a";
    char line[96];
    std::snprintf(line, sizeof line, "working set %.1f MiB, peak %.1f MiB", counters.WorkingSetSize / 1048576.0,
                  counters.PeakWorkingSetSize / 1048576.0);
    return line;
}

void report(const char* when) { std::printf("%-14s %s\n", when, memory_line().c_str()); }

void fill(void* data, const void* from, size_t length) { std::memcpy(data, from, length); }

IDirect3DVertexBuffer9Ptr vertex_buffer(IDirect3DDevice9* device, DWORD usage, D3DPOOL pool, DWORD lock_flags)
{
    IDirect3DVertexBuffer9Ptr buffer;
    utility::com_check(device->CreateVertexBuffer(sizeof triangle, usage, vertex_fvf, pool, &buffer, nullptr));
    void* data = nullptr;
    utility::com_check(buffer->Lock(0, 0, &data, lock_flags));
    fill(data, triangle, sizeof triangle);
    utility::com_check(buffer->Unlock());
    return buffer;
}

ID3DXMeshPtr triangle_mesh(IDirect3DDevice9* device, DWORD options)
{
    ID3DXMesh* created = nullptr;
    utility::com_check(::D3DXCreateMeshFVF(1, 3, options, vertex_fvf, device, &created));
    ID3DXMeshPtr mesh(created, false);
    void* data = nullptr;
    utility::com_check(mesh->LockVertexBuffer(0, &data));
    fill(data, triangle, sizeof triangle);
    utility::com_check(mesh->UnlockVertexBuffer());
    utility::com_check(mesh->LockIndexBuffer(0, &data));
    if (options & D3DXMESH_32BIT) {
        const DWORD wide[3] = {0, 1, 2};
        fill(data, wide, sizeof wide);
    } else {
        fill(data, triangle_indices, sizeof triangle_indices);
    }
    utility::com_check(mesh->UnlockIndexBuffer());
    DWORD* attributes = nullptr;
    utility::com_check(mesh->LockAttributeBuffer(0, &attributes));
    attributes[0] = 0;
    utility::com_check(mesh->UnlockAttributeBuffer());
    return mesh;
}

void draw(IDirect3DDevice9* device, const std::string& way, UINT width, UINT height)
{
    if (way == "clear") return;
    if (way == "stretch") {
        IDirect3DTexture9Ptr texture;
        utility::com_check(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                 D3DPOOL_DEFAULT, &texture, nullptr));
        IDirect3DSurface9Ptr level, back;
        utility::com_check(texture->GetSurfaceLevel(0, &level));
        utility::com_check(device->ColorFill(level, nullptr, 0xff808080));
        utility::com_check(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        const RECT half = {0, 0, static_cast<LONG>(width / 2), static_cast<LONG>(height / 2)};
        utility::com_check(device->StretchRect(level, nullptr, back, &half, D3DTEXF_LINEAR));
        return;
    }
    utility::com_check(device->BeginScene());
    utility::com_check(device->SetFVF(vertex_fvf));
    if (way == "up") {
        utility::com_check(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(vertex)));
    } else if (way == "indexed_up") {
        utility::com_check(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, triangle_indices,
                                                          D3DFMT_INDEX16, triangle, sizeof(vertex)));
    } else if (way == "mesh" || way == "mesh_managed" || way == "mesh_default") {
        const DWORD options = way == "mesh"           ? D3DXMESH_SYSTEMMEM
                              : way == "mesh_managed" ? D3DXMESH_MANAGED
                                                      : D3DXMESH_32BIT | D3DXMESH_NPATCHES;
        const ID3DXMeshPtr mesh = triangle_mesh(device, options);
        utility::com_check(mesh->DrawSubset(0));
    } else {
        IDirect3DVertexBuffer9Ptr buffer;
        if (way == "default")
            buffer = vertex_buffer(device, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, 0);
        else if (way == "dynamic")
            buffer = vertex_buffer(device, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, D3DLOCK_DISCARD);
        else if (way == "readable")
            buffer = vertex_buffer(device, 0, D3DPOOL_DEFAULT, 0);
        else if (way == "sysmem")
            buffer = vertex_buffer(device, 0, D3DPOOL_SYSTEMMEM, 0);
        else
            throw std::invalid_argument("unknown way: " + way);
        utility::com_check(device->SetStreamSource(0, buffer, 0, sizeof(vertex)));
        utility::com_check(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
        utility::com_check(device->SetStreamSource(0, nullptr, 0, 0));
    }
    utility::com_check(device->EndScene());
}

int run(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_draw_memory WAY...\n");
        return 2;
    }
    const UINT width = 320, height = 240;
    bool managed = false;
    for (int i = 1; i < argc; ++i) managed = managed || std::string(argv[i]) == "mesh_managed";
    report("start");

    HWND window = ::CreateWindowExW(0, L"STATIC", L"first draw", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) _com_issue_error(HRESULT_FROM_WIN32(::GetLastError()));

    // The plain object for the managed pool, which the extended device lacks.
    IDirect3D9Ptr direct3d;
    if (managed)
        direct3d.Attach(utility::com_check_pointer(::Direct3DCreate9(D3D_SDK_VERSION)));
    else
        direct3d = create_direct3d_object();
    D3DDISPLAYMODE mode;
    utility::com_check(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
    D3DPRESENT_PARAMETERS p = presentation_parameters(mode, window);
    IDirect3DDevice9Ptr device;
    utility::com_check(
        direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, device_behaviour_flags, &p, &device));
    set_device_states(device);
    report("device");

    utility::com_check(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0));
    utility::com_check(device->Present(nullptr, nullptr, nullptr, nullptr));
    report("cleared");

    for (int i = 1; i < argc; ++i) {
        const std::string way = argv[i];
        LARGE_INTEGER frequency, start, end;
        ::QueryPerformanceFrequency(&frequency);
        ::QueryPerformanceCounter(&start);
        utility::com_check(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0));
        draw(device, way, width, height);
        utility::com_check(device->Present(nullptr, nullptr, nullptr, nullptr));
        ::QueryPerformanceCounter(&end);
        report(way.c_str());
        std::printf("%-14s the frame took %.1f ms\n", "",
                    1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    }

    device = nullptr;
    direct3d = nullptr;
    ::DestroyWindow(window);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const _com_error& e) {
        std::fprintf(stderr, "failed: %08lx\n", static_cast<unsigned long>(e.Error()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    return 1;
}
