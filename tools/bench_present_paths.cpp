// Prices the two ways a 640 × 480 YV12 frame reaches the screen, without a
// decoder or a graph: what the platform's default VMR-9 presenter does, and
// what tolvik does at 100 %. Each path shows FRAMES frames at 60 a second
// and prints the process's CPU seconds (all threads) from the first frame to
// the last.
//
//   bench_present_paths default|player [FRAMES]   (default 600)
//
// default: one thread fills the surface, clears a back buffer of the
//          window's size, converts the surface onto it and presents it
//          (discard swap effect).
// player:  a streaming thread fills the surface and converts it into a
//          render-target texture; the window thread copies that onto the
//          window's region of a back buffer of the display's size and
//          presents the region (copy swap effect, depth buffer, multithreaded
//          device), as the player's presenter and frame do.
#include "utility/com_error.h"
#include "utility/com_ptr.h"
#include "utility/owned_handle.h"
#include "utility/scope_guard.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

const int width = 640, height = 480, rate = 60;
const UINT msg_frame = WM_APP, msg_done = WM_APP + 1;
const D3DFORMAT yv12 = static_cast<D3DFORMAT>(MAKEFOURCC('Y', 'V', '1', '2'));

double process_cpu_seconds()
{
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// A new picture in the decoder's surface, as the renderer copies each
// decoded frame in: the luma plane, then the two chroma planes.
void fill(IDirect3DSurface9* surface, int frame)
{
    D3DLOCKED_RECT locked;
    utility::com_check(surface->LockRect(&locked, nullptr, D3DLOCK_DISCARD));
    auto* row = static_cast<unsigned char*>(locked.pBits);
    for (int y = 0; y < height; ++y, row += locked.Pitch) std::memset(row, (frame + y) & 0xFF, width);
    for (int y = 0; y < height; ++y, row += locked.Pitch / 2) std::memset(row, 128, width / 2);
    utility::com_check(surface->UnlockRect());
}

// Sleeps until frame N's moment, N periods after the start.
void pace(DWORD start, int frame)
{
    const DWORD due = start + static_cast<DWORD>((frame + 1) * 1000LL / rate);
    const DWORD now = ::GetTickCount();
    if (static_cast<LONG>(due - now) > 0) ::Sleep(due - now);
}

struct scene {
    HWND window;
    IDirect3DDevice9Ptr device;
    IDirect3DSurface9Ptr surface;   // the decoder's YV12 surface
    IDirect3DSurface9Ptr picture;   // the player's render-target texture level
    IDirect3DTexture9Ptr picture_texture;
    RECT region;
};

void create(scene& s, bool player)
{
    IDirect3D9Ptr direct3d;
    direct3d.Attach(utility::com_check_pointer(::Direct3DCreate9(D3D_SDK_VERSION)));
    D3DDISPLAYMODE mode;
    utility::com_check(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = player ? mode.Width : width;
    p.BackBufferHeight = player ? mode.Height : height;
    p.BackBufferFormat = mode.Format;
    p.BackBufferCount = 1;
    p.SwapEffect = player ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = s.window;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = player;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = D3DPRESENTFLAG_VIDEO;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    const DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING | (player ? D3DCREATE_MULTITHREADED : 0);
    utility::com_check(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s.window, flags, &p, &s.device));
    utility::com_check(s.device->CreateOffscreenPlainSurface(width, height, yv12, D3DPOOL_DEFAULT, &s.surface, nullptr));
    if (player) {
        utility::com_check(s.device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                   D3DPOOL_DEFAULT, &s.picture_texture, nullptr));
        utility::com_check(s.picture_texture->GetSurfaceLevel(0, &s.picture));
    }
    s.region = {0, 0, width, height};
}

void run_default(scene& s, int frames)
{
    const DWORD start = ::GetTickCount();
    for (int f = 0; f < frames; ++f) {
        fill(s.surface, f);
        utility::com_check(s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        utility::com_check(s.device->BeginScene());
        IDirect3DSurface9Ptr back_buffer;
        utility::com_check(s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
        utility::com_check(s.device->StretchRect(s.surface, nullptr, back_buffer, nullptr, D3DTEXF_POINT));
        utility::com_check(s.device->EndScene());
        utility::com_check(s.device->Present(&s.region, &s.region, nullptr, nullptr));
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
        pace(start, f);
    }
}

struct streaming {
    scene* s;
    int frames;
    DWORD window_thread;
    utility::owned_handle presented;     // the window thread has shown the last picture
    std::atomic<bool> stop{false};       // the window thread gave up
    std::atomic<HRESULT> failure{S_OK};  // why the streaming thread gave up
};

DWORD WINAPI streaming_thread(void* context)
{
    auto& t = *static_cast<streaming*>(context);
    try {
        const DWORD start = ::GetTickCount();
        for (int f = 0; f < t.frames; ++f) {
            fill(t.s->surface, f);
            ::WaitForSingleObject(t.presented, INFINITE);
            if (t.stop) break;
            utility::com_check(t.s->device->StretchRect(t.s->surface, nullptr, t.s->picture, nullptr, D3DTEXF_NONE));
            ::PostThreadMessageW(t.window_thread, msg_frame, 0, 0);
            pace(start, f);
        }
    } catch (const _com_error& e) {
        t.failure = e.Error();
    }
    ::PostThreadMessageW(t.window_thread, msg_done, 0, 0);
    return 0;
}

void run_player(scene& s, int frames)
{
    streaming t{&s, frames, ::GetCurrentThreadId(), utility::owned_handle(::CreateEventW(nullptr, FALSE, TRUE, nullptr))};
    MSG m;
    ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before the first post
    utility::owned_handle thread(::CreateThread(nullptr, 0, streaming_thread, &t, 0, nullptr));
    if (!thread) throw std::runtime_error("CreateThread failed");
    // However this ends, the streaming thread ends before what it uses goes.
    utility::scope_guard join([&t, &thread] {
        t.stop = true;
        ::SetEvent(t.presented);
        ::WaitForSingleObject(thread, INFINITE);
    });
    while (::GetMessageW(&m, nullptr, 0, 0) > 0 && m.message != msg_done) {
        if (m.message != msg_frame) {
            ::DispatchMessageW(&m);
            continue;
        }
        IDirect3DSurface9Ptr back_buffer;
        utility::com_check(s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
        utility::com_check(s.device->StretchRect(s.picture, &s.region, back_buffer, &s.region, D3DTEXF_NONE));
        utility::com_check(s.device->BeginScene());
        utility::com_check(s.device->EndScene());
        utility::com_check(s.device->Present(&s.region, nullptr, nullptr, nullptr));
        ::SetEvent(t.presented);
    }
    // A run the streaming thread cut short is a failure, not a figure.
    utility::com_check(t.failure);
}

} // namespace

int main(int argc, char** argv)
{
    const bool player = argc > 1 && std::strcmp(argv[1], "player") == 0;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 600;
    if (argc < 2 || (!player && std::strcmp(argv[1], "default") != 0) || frames < 1) {
        std::fprintf(stderr, "usage: bench_present_paths default|player [FRAMES]\n");
        return 2;
    }
    try {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"bench_present_paths";
        ::RegisterClassW(&wc);
        RECT r = {0, 0, width, height};
        ::AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        scene s = {};
        s.window = ::CreateWindowW(wc.lpszClassName, L"bench_present_paths", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
        if (s.window == nullptr) throw std::runtime_error("CreateWindow failed");
        create(s, player);
        ::timeBeginPeriod(1);
        const double before = process_cpu_seconds();
        if (player) run_player(s, frames);
        else run_default(s, frames);
        const double after = process_cpu_seconds();
        ::timeEndPeriod(1);
        std::printf("%s: %d frames, %.2f CPU-s\n", player ? "player" : "default", frames, after - before);
        return 0;
    } catch (const _com_error& e) {
        std::fprintf(stderr, "failed: %08lx\n", static_cast<unsigned long>(e.Error()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
