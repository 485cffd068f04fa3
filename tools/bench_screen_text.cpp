// Times the ways of putting a line of text over the picture, per frame of a
// 640 x 480 window: the screen_text texture made once and drawn each frame,
// the same made again each frame (a text that changes every frame), and
// D3DX's ID3DXFont drawing it each frame; against frames with no text. The
// CPU figure is the process's (Wine's software rasteriser draws on threads
// of its own), the wall figure the frame's.
//
// With --player-frame it times the player's own frame instead, on a device
// made as the player makes it (a back buffer of the display's size, the copy
// swap effect, a depth buffer): the picture texture copied onto the window's
// region and the region presented, with each way of drawing something over
// it. The frames come 40 ms apart, as a 25 fps clip's do: Mesa's rasteriser
// threads sleep between them as they do in the player. Under Wine the CPU
// figure is the Linux process's (/proc/self/stat through Z:), which counts
// Mesa's threads whatever Wine knows of them.
//
//   bench_screen_text --player-frame [WAY|WAY...|all [ROUNDS [FRAMES]]]
//
// --player-frame-window-sized does the same with a back buffer of the
// window's size instead of the display's, presented whole with the discard
// swap effect.
#include "render/frame_geometry.h"
#include "render/screen_text.h"
#include "utility/com_error.h"
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs one of two benchmarks, chosen by the first argument: main() builds a window-sized device
// itself and hands ways of drawing text to run(), while player_frame() builds the player's kind of
// device and works through a table of overlay_way entries. Both print costs per frame, taken as
// the difference of two readings of a running clock or counter. The /proc readers at the top give
// the CPU time and thread wake-ups under Wine, and report -1 where that process cannot be found.
// Failed calls checked by com_check arrive in main() as _com_error, which prints the code and
// returns 1.
_COM_SMARTPTR_TYPEDEF(ID3DXFont, __uuidof(ID3DXFont));
_COM_SMARTPTR_TYPEDEF(ID3DXSprite, __uuidof(ID3DXSprite));

namespace {

// The window, the picture and the measured region share this size, so copies between them are 1:1
// and need no filtering.
const int width = 640;
const int height = 480;
// The frame count of run() alone; player_frame() takes its own count from the command line.
const int frames = 600;

double now_ms()
{
    // Ticks become milliseconds by way of the counter's frequency: at 10,000,000 ticks a second, a
    // difference of 25,000 ticks is 2.5 ms. The origin is arbitrary, so a single reading means
    // nothing without a second one to subtract.
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double process_cpu_ms()
{
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
    // FILETIME counts units of 100 ns in two 32-bit halves, so 10,000 units make a millisecond.
    // The high half has to be widened before the shift, or its bits would be lost.
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

std::string read_file(const std::string& path)
{
    // An unopened file gives an empty string, which the callers' searches treat as no match; this
    // happens when a process ends during the scan of /proc.
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return text;
    utility::scope_guard close(std::fclose, f);
    char buffer[4096];
    // Reads until fread returns nothing instead of asking for the length first, since files under
    // /proc report a size of 0. Appending with a count keeps the NUL bytes that separate the
    // entries of cmdline and environ.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) text.append(buffer, n);
    return text;
}

// This process's Linux pid under Wine, or 0. Wine's server opens files for
// the process, so /proc/self is the server's: the process is the one whose
// command line names this program and whose environment has this prefix.
int linux_pid()
{
    char prefix[1024] = {};
    if (::GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof(prefix)) == 0) return 0;
    // The closing NUL is part of the search: entries in environ end with one, so a prefix ending
    // in "wine" does not match another process whose prefix ends in "wine2".
    const std::string wanted = std::string("WINEPREFIX=") + prefix + '\0';
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    utility::scope_guard close(::FindClose, search);
    int pid = 0;
    do {
        // atoi gives 0 for names that are not numbers, such as "self", "." and "..", which drops
        // everything but the process directories.
        const int candidate = std::atoi(found.cFileName);
        if (candidate <= 0) continue;
        const std::string dir = std::string("Z:\\proc\\") + found.cFileName + "\\";
        // The program is recognised by its file name, so an executable built or renamed to
        // something else is not found and the caller falls back on GetProcessTimes. The
        // environment is read only after the name matches, which spares a second file for the
        // other processes.
        if (read_file(dir + "cmdline").find("bench_screen_text.exe") == std::string::npos) continue;
        if (read_file(dir + "environ").find(wanted) == std::string::npos) continue;
        pid = candidate;
    } while (pid == 0 && ::FindNextFileA(search, &found));
    // Still 0 when no process matched; the callers turn that into -1.
    return pid;
}

// User + system time of the whole Linux process under Wine, Mesa's threads
// included; -1 elsewhere.
double linux_cpu_ms()
{
    // The scan of /proc runs once, at the first call, and its result is kept even when it is 0.
    // Later readings cost one small file instead of a walk through all processes.
    static const int pid = linux_pid();
    if (pid == 0) return -1;
    const std::string text = read_file("Z:\\proc\\" + std::to_string(pid) + "\\stat");
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last closing one.
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return -1;
    // After the name: the state, then utime and stime are the 12th and 13th.
    unsigned long long utime = 0, stime = 0;
    // The offset 2 steps over the parenthesis and the space after it. One character and ten
    // numbers are then read and dropped, which leaves utime and stime as the two values stored.
    if (std::sscanf(text.c_str() + name_end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return -1;
    // A tick is therefore 10 ms: 123 ticks give 1230 ms. Over the default 100 frames the smallest
    // step in the result is 0.1 ms a frame, so short runs blur small differences.
    return static_cast<double>(utime + stime) * 10.0;  // USER_HZ is 100 on Linux
}

// How often Mesa's rasteriser threads have gone to sleep (their voluntary
// switches together): a scene wakes each of them once. -1 elsewhere.
double rasteriser_wakes()
{
    // Returns a running total, so callers subtract two readings. Without a Linux process both are
    // -1 and the difference comes out as 0.
    static const int pid = linux_pid();
    if (pid == 0) return -1;
    const std::string tasks = "Z:\\proc\\" + std::to_string(pid) + "\\task\\";
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((tasks + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    utility::scope_guard close(::FindClose, search);
    double wakes = 0;
    do {
        if (std::atoi(found.cFileName) <= 0) continue;
        const std::string status = read_file(tasks + found.cFileName + "\\status");
        // Matches the start of the thread's name, so numbered threads such as "llvmpipe-0" and
        // "llvmpipe-1" are both counted.
        if (status.find("Name:\tllvmpipe") == std::string::npos) continue;
        // The leading newline keeps the search from stopping inside "nonvoluntary_ctxt_switches:".
        // The text searched for is 25 characters long, and 26 also steps over the tab before the
        // number.
        const size_t at = status.find("\nvoluntary_ctxt_switches:");
        if (at != std::string::npos) wakes += std::atof(status.c_str() + at + 26);
    } while (::FindNextFileA(search, &found));
    return wakes;
}

double cpu_now_ms()
{
    // The two sources count from different origins and cover different threads, so a difference is
    // meaningful only when both readings come from the same one. The fixed process id in
    // linux_cpu_ms() keeps the choice steady during a run.
    const double linux_ms = linux_cpu_ms();
    return linux_ms >= 0 ? linux_ms : process_cpu_ms();
}

// One frame drawn over a half white, half black picture, saved as a PNG
// for a look at the text.
void save_look(IDirect3DDevice9* device, const std::function<void(int)>& draw, const wchar_t* file)
{
    utility::com_check(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0));
    // The saved part is 64 rows high, so 32 white rows make its upper half. Text placed at y = 20
    // with a height of 18 crosses the border at row 32 and shows its edges on both colours.
    const D3DRECT white = {0, 0, width, 32};
    utility::com_check(device->Clear(1, &white, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0));
    utility::com_check(device->BeginScene());
    draw(0);
    utility::com_check(device->EndScene());
    IDirect3DSurface9Ptr back, copy;
    utility::com_check(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    // GetRenderTargetData needs a system-memory surface of the back buffer's own size and format.
    // This function therefore suits the window-sized X8R8G8B8 device that main() makes, not one
    // with a display-sized back buffer.
    utility::com_check(
        device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr));
    utility::com_check(device->GetRenderTargetData(back, copy));
    const RECT part = {0, 0, 240, 64};
    utility::com_check(::D3DXSaveSurfaceToFileW(file, D3DXIFF_PNG, copy, nullptr, &part));
}

void run(const char* what, IDirect3DDevice9* device, const std::function<void(int)>& draw)
{
    // One complete frame, used for the warm-up and the timed loop alike. Its index lets a drawing
    // vary from frame to frame, as the fading and the changing text do.
    auto frame = [&](int i) {
        utility::com_check(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0));
        utility::com_check(device->BeginScene());
        draw(i);
        utility::com_check(device->EndScene());
        utility::com_check(device->Present(nullptr, nullptr, nullptr, nullptr));
    };
    for (int i = 0; i < 30; ++i) frame(i);  // warm up: fonts, first textures
    // CPU time is read from GetProcessTimes here, not through cpu_now_ms(). It sums the process's
    // threads, so it can exceed the wall time: 1200 ms of CPU over 600 frames prints as 2.000 ms a
    // frame, whatever the wall clock says.
    const double cpu = process_cpu_ms();
    const double wall = now_ms();
    for (int i = 0; i < frames; ++i) frame(i);
    std::printf("  %-44s CPU %6.3f ms/frame  wall %6.3f ms/frame\n", what, (process_cpu_ms() - cpu) / frames,
                (now_ms() - wall) / frames);
}


// A texture of one colour in the default pool, written through system memory
// as screen_text writes its own.
IDirect3DTexture9Ptr plain_texture(IDirect3DDevice9* device, int w, int h, std::uint32_t colour, int every = 1)
{
    // A plain texture in the default pool cannot be locked, so the texels are written to a
    // system-memory twin and moved with UpdateTexture. Both need the same format and size; the
    // twin is released on return.
    IDirect3DTexture9Ptr staging, made;
    utility::com_check(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr));
    D3DLOCKED_RECT locked;
    utility::com_check(staging->LockRect(0, &locked, nullptr, 0));
    for (int y = 0; y < h; ++y) {
        // The pitch is in bytes and may exceed four times the width, so the row's address is
        // worked out in bytes before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch);
        // With `every` at 8, columns 0, 8, 16 and so on get the colour and the rest are wholly
        // transparent: 65 of 520 columns. The default of 1 fills the texture; 0 is not allowed, as
        // it is the divisor.
        for (int x = 0; x < w; ++x) row[x] = x % every == 0 ? colour : 0;
    }
    utility::com_check(staging->UnlockRect(0));
    utility::com_check(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &made, nullptr));
    utility::com_check(device->UpdateTexture(staging, made));
    return made;
}

// A quad in client pixels (top-left corner, y downwards) as the scene's
// projection takes it.
struct pixel_quad {
    int x, y, w, h;
};

void place_quad(strip& s, size_t first, pixel_quad q, dimensions client, DWORD colour)
{
    // The projection has its origin in the client's centre with y upwards. In a 640 x 480 client,
    // the quad at (10, 10) of 160 x 26 gets left -310, top 230, right -150 and bottom 204.
    const float left = static_cast<float>(q.x) - static_cast<float>(client.width) * 0.5f;
    const float top = static_cast<float>(client.height) * 0.5f - static_cast<float>(q.y);
    const float right = left + static_cast<float>(q.w);
    const float bottom = top - static_cast<float>(q.h);
    // The corners follow triangle-strip order: left bottom, left top, right bottom, right top. The
    // last two values are the texture coordinates, with v = 0 at the top. The strip must have room
    // for four vertices from `first`, and needs update_vertex_buffer() afterwards for the device
    // to see them.
    const float corners[4][4] = {{left, bottom, 0, 1}, {left, top, 0, 0}, {right, bottom, 1, 1}, {right, top, 1, 0}};
    for (int i = 0; i < 4; ++i)
        s.vertices[first + i] = strip_vertex{corners[i][0], corners[i][1], 0.0f, colour, corners[i][2], corners[i][3]};
}

// What the player's frame draws over the copied picture, each way.
struct overlay_way {
    const char* name;
    std::function<void(int)> draw;  // inside the scene; empty: no scene at all
    bool copy = true;               // the picture copied onto the back buffer first
    bool scene = true;              // `draw` between BeginScene and EndScene
};

int player_frame(const char* only, int rounds, int count, bool window_sized)
{
    // The back buffer's size is the main thing the two modes differ in; the window and the
    // viewport stay 640 x 480 in both.
    const int display_width = window_sized ? width : ::GetSystemMetrics(SM_CXSCREEN);
    const int display_height = window_sized ? height : ::GetSystemMetrics(SM_CYSCREEN);
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = ::DefWindowProcW;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"bench player frame";
    ::RegisterClassExW(&window_class);
    HWND window = ::CreateWindowExW(0, window_class.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                    height, nullptr, nullptr, window_class.hInstance, nullptr);
    IDirect3D9Ptr direct3d;
    // Attach takes over the reference that Direct3DCreate9 returns, without adding another that
    // nobody would release.
    direct3d.Attach(::Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = display_width;
    parameters.BackBufferHeight = display_height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    // The window-sized back buffer is presented whole, with the discard
    // swap effect (what a region would need the copy effect for).
    parameters.SwapEffect = window_sized ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_COPY;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.Flags = D3DPRESENTFLAG_VIDEO;
    // Presenting without waiting for the display's refresh keeps that wait out of the time
    // measured inside the frame.
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9Ptr device;
    utility::com_check(direct3d->CreateDevice(
        D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
        D3DCREATE_NOWINDOWCHANGES | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &parameters,
        &device));
    // Culling is off, so the quads show whichever way their triangles wind. Lighting is off
    // because the vertices bring their own colours and have no normals to light.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The alpha used for blending is the vertex's times the texel's. A panel strip with vertex
    // alpha 0xC0 over opaque texels covers about 75 %, and the text quad with 0xFF over texels of
    // 0x80 about 50 %.
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);

    const dimensions client{width, height};
    const frame_region region{width, height};
    const D3DXMATRIX projection = frame_projection(client, region);
    // The back buffer may be as large as the display, so the viewport confines drawing to its
    // top-left 640 x 480, the region that is copied in and presented. With a viewport of the full
    // size the projection would stretch the quads over the whole display.
    const D3DVIEWPORT9 viewport = {0, 0, width, height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->SetTransform(D3DTS_PROJECTION, &projection);

    // The picture: a render-target texture of the video's size, as the
    // presenter's, filled once.
    IDirect3DTexture9Ptr picture;
    utility::com_check(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                             D3DPOOL_DEFAULT, &picture, nullptr));
    IDirect3DSurface9Ptr picture_level, back_buffer, depth;
    utility::com_check(picture->GetSurfaceLevel(0, &picture_level));
    utility::com_check(device->ColorFill(picture_level, nullptr, 0xFF406080));
    utility::com_check(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    // Kept so that without_depth() can put the same surface back after taking it off the device.
    utility::com_check(device->GetDepthStencilSurface(&depth));

    // The panel as the player draws it: six strips, each its own vertex
    // buffer locked every frame and its own texture.
    const pixel_quad panel_quads[6] = {{0, 420, 640, 60}, {60, 428, 520, 12}, {300, 424, 20, 20},
                                       {500, 456, 28, 16}, {500, 456, 28, 16}, {0, 0, 640, 24}};
    std::vector<std::unique_ptr<strip>> strips;
    std::vector<IDirect3DTexture9Ptr> textures;
    for (const pixel_quad& q : panel_quads) {
        strips.emplace_back(new strip(4));
        // The order matters throughout this function: device objects are created and restored
        // first, then the vertices are placed, then copied to the vertex buffer, and only then is
        // the strip drawn.
        utility::com_check(strips.back()->create_device_objects(device));
        utility::com_check(strips.back()->restore_device_objects());
        place_quad(*strips.back(), 0, q, client, 0xC0FFFFFF);
        strips.back()->update_vertex_buffer();
        textures.push_back(plain_texture(device, q.w, q.h, 0xFF202020));
    }
    // The same six quads in one list of triangles, one buffer, one texture.
    strip all(6 * 6);
    utility::com_check(all.create_device_objects(device));
    utility::com_check(all.restore_device_objects());
    {
        strip corners(4);
        for (size_t i = 0; i < 6; ++i) {
            place_quad(corners, 0, panel_quads[i], client, 0xC0FFFFFF);
            // A strip of corners 0 to 3 covers the triangles 0-1-2 and 2-1-3. Spelling them out as
            // a list repeats corners 1 and 2 but lets separate quads share one draw: six quads
            // take 36 vertices.
            const int order[6] = {0, 1, 2, 2, 1, 3};
            for (int k = 0; k < 6; ++k) all.vertices[i * 6 + k] = corners.vertices[order[k]];
        }
    }
    all.update_vertex_buffer();
    IDirect3DTexture9Ptr atlas = plain_texture(device, 256, 256, 0xFF202020);
    // A text line's quad.
    strip text(4);
    utility::com_check(text.create_device_objects(device));
    utility::com_check(text.restore_device_objects());
    place_quad(text, 0, pixel_quad{10, 10, 160, 26}, client, 0xFFFFFFFF);
    text.update_vertex_buffer();
    IDirect3DTexture9Ptr text_texture = plain_texture(device, 160, 26, 0x80FFFFFF);
    strip cue(4);
    utility::com_check(cue.create_device_objects(device));
    utility::com_check(cue.restore_device_objects());
    place_quad(cue, 0, pixel_quad{60, 380, 520, 70}, client, 0xFFFFFFFF);
    cue.update_vertex_buffer();
    IDirect3DTexture9Ptr cue_texture = plain_texture(device, 520, 70, 0x80FFFFFF);
    // Stretched over the cue's 520 x 70 quad, this texture has power-of-two sides, so the way that
    // uses it can be compared with the one whose texture matches the quad.
    IDirect3DTexture9Ptr pot_texture = plain_texture(device, 512, 64, 0x80FFFFFF);
    // Like a text's image: an eighth of the texels show, the rest are clear.
    IDirect3DTexture9Ptr sparse_texture = plain_texture(device, 520, 70, 0xFFFFFFFF, 8);

    // The texts as the player makes them: mostly transparent texels.
    screen_text readout, cue_text;
    for (screen_text* t : {&readout, &cue_text}) {
        utility::com_check(t->create_device_objects(device));
        utility::com_check(t->restore_device_objects());
    }
    text_request readout_request;
    readout_request.text = L"0:05:10 / 1:45:00";
    readout_request.pixel_height = 11;
    readout.set(readout_request);
    text_request cue_request;
    cue_request.text = L"The quick brown fox jumps.\nOver the lazy dog, twice.";
    cue_request.pixel_height = 27;
    cue_request.alignment = text_alignment::centred;
    cue_request.wrap_width = 576;
    cue_text.set(cue_request);
    // The cue blended on the CPU: its rectangle of the picture copied into a
    // small render target, read back, the text's pixels blended over it as
    // the device's SRCALPHA / INVSRCALPHA blend would, and the result put
    // onto the back buffer, without a draw call.
    const text_raster cue_raster = rasterise_text(cue_request, outline_radius(cue_request.pixel_height));
    // The radius here has to equal the one given to rasterise_text above, so the 27 must change
    // together with cue_request.pixel_height.
    const std::vector<std::uint32_t> cue_pixels =
        outlined_pixels(cue_raster.coverage, cue_raster.width, cue_raster.height, outline_radius(27));
    IDirect3DSurface9Ptr cue_target, cue_memory;
    utility::com_check(device->CreateRenderTarget(cue_raster.width, cue_raster.height, D3DFMT_X8R8G8B8,
                                                  D3DMULTISAMPLE_NONE, 0, FALSE, &cue_target, nullptr));
    // System memory because the CPU reads and writes these pixels. Size and format equal those of
    // cue_target, as GetRenderTargetData demands.
    utility::com_check(device->CreateOffscreenPlainSurface(cue_raster.width, cue_raster.height, D3DFMT_X8R8G8B8,
                                                           D3DPOOL_SYSTEMMEM, &cue_memory, nullptr));
    // The flags split the cost into parts: reading back alone, reading back and putting back, and
    // both with the blend between them. The last flag chooses where the pixels under the text come
    // from.
    auto cpu_cue = [&](bool blend, bool upload, bool from_back_buffer = false) {
        // The rectangle must stay inside the 640 x 480 picture. A longer or larger cue text that
        // pushes it past the edge makes StretchRect fail and ends the run.
        const RECT place = {40, 380, 40 + cue_raster.width, 380 + cue_raster.height};
        const RECT whole = {0, 0, cue_raster.width, cue_raster.height};
        utility::com_check(device->StretchRect(from_back_buffer ? back_buffer : picture_level, &place, cue_target,
                                               &whole, D3DTEXF_NONE));
        // This waits until the device has finished the copy into cue_target, so the wait is part
        // of the price of these ways.
        utility::com_check(device->GetRenderTargetData(cue_target, cue_memory));
        if (blend) {
            D3DLOCKED_RECT locked;
            utility::com_check(cue_memory->LockRect(&locked, nullptr, 0));
            for (int y = 0; y < cue_raster.height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked.pBits)
                                                             + size_t(y) * locked.Pitch);
                const std::uint32_t* text_row = cue_pixels.data() + size_t(y) * cue_raster.width;
                for (int x = 0; x < cue_raster.width; ++x) {
                    const std::uint32_t t = text_row[x];
                    const unsigned a = t >> 24;
                    // A clear texel would leave the picture's pixel as it is, so it is skipped;
                    // most of a text's rectangle is like that.
                    if (a == 0) continue;
                    const std::uint32_t d = row[x];
                    std::uint32_t out = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        // Adding 127 before dividing by 255 rounds to the nearest value. For text
                        // 255 at alpha 128 over picture 64, the sum is 32640 + 8128 + 127 = 40895,
                        // which gives 160. The result cannot pass 255, so no channel spills into
                        // the next.
                        const unsigned c = (((t >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
                        out |= c << shift;
                    }
                    row[x] = out;
                }
            }
            utility::com_check(cue_memory->UnlockRect());
        }
        if (upload) {
            const POINT at = {40, 380};
            // The surface has to be unlocked by now. UpdateSurface copies system memory straight
            // into the back buffer, which is why these ways run outside a scene.
            utility::com_check(device->UpdateSurface(cue_memory, nullptr, back_buffer, &at));
        }
    };
    auto alpha_tested = [&](const std::function<void()>& draw) {
        utility::com_check(device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE));
        utility::com_check(device->SetRenderState(D3DRS_ALPHAREF, 0));
        // With the reference at 0, a pixel whose alpha is 0 is dropped before it reaches the
        // blend. Only the enabling state is reset afterwards, as the other two have no effect
        // while the test is off.
        utility::com_check(device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER));
        draw();
        utility::com_check(device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE));
    };

    auto draw_list = [&](strip& s, IDirect3DTexture9* t) {
        utility::com_check(device->SetTexture(0, t));
        utility::com_check(device->SetStreamSource(0, s.vertex_buffer, 0, sizeof(strip_vertex)));
        utility::com_check(device->SetFVF(strip_vertex_fvf));
        // Three vertices make a triangle, so the panel's 36 give 12 primitives in one call.
        utility::com_check(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(s.vertices.size() / 3)));
    };
    auto panel = [&](bool lock) {
        for (size_t i = 0; i < strips.size(); ++i) {
            if (lock) strips[i]->update_vertex_buffer();
            strips[i]->draw(textures[i]);
        }
    };
    auto with_scissor = [&](RECT r, const std::function<void()>& draw) {
        utility::com_check(device->SetScissorRect(&r));
        utility::com_check(device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE));
        draw();
        utility::com_check(device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE));
    };
    auto without_depth = [&](const std::function<void()>& draw) {
        // The ways run in turn on one device, so each helper that changes its state must restore
        // it, or the next way would be measured under the wrong conditions.
        utility::com_check(device->SetDepthStencilSurface(nullptr));
        draw();
        utility::com_check(device->SetDepthStencilSurface(depth));
    };

    // The names double as the command line's selectors, so they must not contain "|". A null
    // function means no scene, whereas an empty lambda still pays for BeginScene and EndScene. The
    // lambdas hold references to this function's locals and must not outlive it.
    const std::vector<overlay_way> ways = {
        {"copy alone, no scene", nullptr},
        {"copy, an empty scene", [](int) {}},
        {"copy, one text quad", [&](int) { text.draw(text_texture); }},
        {"copy, one text quad, vertex buffer locked", [&](int) {
             text.update_vertex_buffer();
             text.draw(text_texture);
         }},
        {"copy, one text quad, no depth buffer", [&](int) { without_depth([&] { text.draw(text_texture); }); }},
        {"copy, one text quad, scissor on it", [&](int) {
             // The rectangle is the text quad's own: 10 + 160 = 170 and 10 + 26 = 36. It cuts
             // nothing off the text, so a difference in cost comes from the scissor test itself.
             with_scissor(RECT{10, 10, 170, 36}, [&] { text.draw(text_texture); });
         }},
        {"copy, a cue's quad (520 x 70)", [&](int) { cue.draw(cue_texture); }},
        {"copy, a cue's quad, not blended", [&](int) {
             utility::com_check(device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
             cue.draw(cue_texture);
             utility::com_check(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
         }},
        {"copy, a cue's quad, texels mostly clear", [&](int) { cue.draw(sparse_texture); }},
        {"copy, a cue's quad, texels mostly clear, alpha test", [&](int) {
             alpha_tested([&] { cue.draw(sparse_texture); });
         }},
        {"copy, a cue's quad, no texture", [&](int) { cue.draw(nullptr); }},
        {"copy, a cue's quad, 512 x 64 texture", [&](int) { cue.draw(pot_texture); }},
        {"copy, panel: 6 strips, buffers locked", [&](int) { panel(true); }},
        {"copy, panel: 6 strips, no depth buffer", [&](int) { without_depth([&] { panel(true); }); }},
        {"copy, panel: 6 strips, left bound between", [&](int) {
             // The vertex format is set once and the buffers are replaced without being unbound in
             // between; the unbinding follows once after the sixth strip. Two primitives are the
             // two triangles of a four-vertex strip.
             utility::com_check(device->SetFVF(strip_vertex_fvf));
             for (size_t i = 0; i < strips.size(); ++i) {
                 strips[i]->update_vertex_buffer();
                 utility::com_check(device->SetTexture(0, textures[i]));
                 utility::com_check(device->SetStreamSource(0, strips[i]->vertex_buffer, 0, sizeof(strip_vertex)));
                 utility::com_check(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
             }
             utility::com_check(device->SetStreamSource(0, nullptr, 0, 0));
             utility::com_check(device->SetTexture(0, nullptr));
         }},
        {"copy, panel: one draw of 6 quads", [&](int) { draw_list(all, atlas); }},
        {"copy, panel + text + cue, 8 draws", [&](int) {
             panel(true);
             text.draw(text_texture);
             cue.draw(cue_texture);
         }},
        {"copy, screen_text read-out", [&](int) { readout.draw(400, 440, client, 1.0f); }},
        {"copy, screen_text two-line cue", [&](int) { cue_text.draw(40, 380, client, 1.0f); }},
        {"copy, screen_text two-line cue, alpha test", [&](int) {
             alpha_tested([&] { cue_text.draw(40, 380, client, 1.0f); });
         }},
        {"copy, panel + read-out + notice-sized text", [&](int) {
             panel(true);
             readout.draw(400, 440, client, 1.0f);
             text.draw(text_texture);
         }},
        {"copy, cue blended on the CPU", [&](int) { cpu_cue(true, true); }, true, false},
        {"copy, cue blended on the CPU over the back buffer's", [&](int) { cpu_cue(true, true, true); }, true,
         false},
        {"copy, cue's rectangle read back only", [&](int) { cpu_cue(false, false); }, true, false},
        {"copy, cue read back and put back, no blend", [&](int) { cpu_cue(false, true); }, true, false},
        {"no copy (clear), one text quad", [&](int) { text.draw(text_texture); }, false},
        {"no copy (clear), no scene", nullptr, false},
    };

    auto frame = [&](const overlay_way& way, int i) {
        if (way.copy) {
            const RECT source = {0, 0, width, height};
            utility::com_check(device->StretchRect(picture_level, &source, back_buffer, &source, D3DTEXF_NONE));
        } else {
            // Clears just the window's region, in the colour the picture was filled with, so these
            // ways end up with the same background as the copying ones.
            const D3DRECT all_of_it = {0, 0, width, height};
            utility::com_check(device->Clear(1, &all_of_it, D3DCLEAR_TARGET, 0xFF406080, 1.0f, 0));
        }
        if (way.draw && way.scene) {
            utility::com_check(device->BeginScene());
            way.draw(i);
            utility::com_check(device->EndScene());
        } else if (way.draw) {
            way.draw(i);
        }
        const RECT source = {0, 0, width, height};
        // A source rectangle is allowed only with the copy swap effect, so the discard mode passes
        // null and presents the whole back buffer, which there is the window's size.
        utility::com_check(device->Present(window_sized ? nullptr : &source, nullptr, nullptr, nullptr));
    };
    std::printf("the player's frame: %dx%d of a %dx%d back buffer, %d rounds of %d frames, CPU from %s\n", width,
                height, display_width, display_height, rounds, count,
                linux_cpu_ms() >= 0 ? "/proc (the Linux process)" : "GetProcessTimes");
    // The ways take turns, round after round, so that they meet the same
    // drift of a shared machine; each way's figure is its median round.
    std::vector<const overlay_way*> chosen;
    // Bars on both sides make the search match whole names: "copy, one text quad" does not also
    // select "copy, one text quad, scissor on it".
    const std::string wanted = only != nullptr ? std::string("|") + only + "|" : std::string();
    for (const overlay_way& way : ways)
        if (only == nullptr || wanted.find(std::string("|") + way.name + "|") != std::string::npos)
            chosen.push_back(&way);
    const bool ran = !chosen.empty();
    std::vector<std::vector<double>> cpu_of(chosen.size()), busy_of(chosen.size()), wakes_of(chosen.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t w = 0; w < chosen.size(); ++w) {
            const overlay_way& way = *chosen[w];
            // Ten unmeasured, unpaced frames let the device settle after the previous way before
            // the counters are read.
            for (int i = 0; i < 10; ++i) frame(way, i);
            const double cpu = cpu_now_ms();
            const double woken = rasteriser_wakes();
            double busy = 0;
            double next = now_ms();
            for (int i = 0; i < count; ++i) {
                const double start = now_ms();
                frame(way, i);
                busy += now_ms() - start;
                // The deadline moves on by a fixed 40 ms, not from the end of the frame. A frame
                // of 3 ms is followed by a wait of about 37 ms; one of 45 ms gets no wait, and the
                // next deadline still stands at 80 ms, so the average rate holds.
                next += 40.0;
                const double wait = next - now_ms();
                if (wait > 0) ::Sleep(static_cast<DWORD>(wait));
            }
            cpu_of[w].push_back((cpu_now_ms() - cpu) / count);
            wakes_of[w].push_back((rasteriser_wakes() - woken) / count);
            // Counts the time inside frame() and leaves the sleeps out, while the CPU figure spans
            // the sleeps too and so includes what other threads do meanwhile.
            busy_of[w].push_back(busy / count);
        }
    }
    auto median = [](std::vector<double> v) {
        // Sorts its own copy, so the rounds printed below stay in the order they ran. Five rounds
        // give the third value; an even number gives the upper of the middle two. There must be at
        // least one round.
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (size_t w = 0; w < chosen.size(); ++w) {
        std::printf("  %-44s CPU %6.3f ms/frame (", chosen[w]->name, median(cpu_of[w]));
        for (size_t r = 0; r < cpu_of[w].size(); ++r) std::printf(r == 0 ? "%.2f" : " %.2f", cpu_of[w][r]);
        std::printf(")  in the frame %6.3f ms  rasteriser wakes %5.1f\n", median(busy_of[w]), median(wakes_of[w]));
    }
    if (!ran) {
        // Reached only with a selector, since without one every way is chosen; `only` is therefore
        // not null here.
        std::printf("no way called \"%s\"; the ways:\n", only);
        for (const overlay_way& way : ways) std::printf("  %s\n", way.name);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const bool window_sized = argc > 1 && std::strcmp(argv[1], "--player-frame-window-sized") == 0;
        // "all" or no name at all becomes null, which selects every way; it is needed as a
        // placeholder when rounds or frames follow. With the defaults, 5 rounds of 100 frames at
        // 40 ms take about 20 s for each way.
        if (argc > 1 && (std::strcmp(argv[1], "--player-frame") == 0 || window_sized))
            return player_frame(argc > 2 && std::strcmp(argv[2], "all") != 0 ? argv[2] : nullptr,
                                argc > 3 ? std::atoi(argv[3]) : 5, argc > 4 ? std::atoi(argv[4]) : 100, window_sized);
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = ::DefWindowProcW;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"bench screen text";
        ::RegisterClassExW(&window_class);
        HWND window = ::CreateWindowExW(0, window_class.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                        height, nullptr, nullptr, window_class.hInstance, nullptr);
        IDirect3D9Ptr direct3d;
        direct3d.Attach(::Direct3DCreate9(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        IDirect3DDevice9Ptr device;
        utility::com_check(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0x844, &parameters,
                                                  &device));
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        const dimensions client{width, height};
        const D3DXMATRIX projection = frame_projection(client, frame_region{width, height});
        // No viewport is set here: the back buffer has the window's size, and a new device's
        // viewport covers it.
        device->SetTransform(D3DTS_PROJECTION, &projection);

        const wchar_t* const line = L"0:05:10 / 1:45:00";
        std::printf("a line of %d pixels (\"0:05:10 / 1:45:00\"), %d frames of %dx%d\n", 18, frames, width, height);
        run("no text", device, [](int) {});

        screen_text text;
        utility::com_check(text.create_device_objects(device));
        utility::com_check(text.restore_device_objects());
        text_request request;
        request.text = line;
        // The same 18 is given to the D3DX font below, so that both draw text of comparable size;
        // the heading printed above states it as well.
        request.pixel_height = 18;
        text.set(request);
        run("screen_text, made once", device, [&](int) { text.draw(10, 20, client, 1.0f); });
        save_look(device, [&](int) { text.draw(10, 20, client, 1.0f); }, L"look_screen_text.png");
        // The opacity climbs from 0 to 0.99 in steps of 0.01 and starts again every 100 frames,
        // while the text itself stays the same.
        run("screen_text, fading (alpha each frame)", device,
            [&](int i) { text.draw(10, 20, client, static_cast<float>(i % 100) / 100.0f); });
        run("screen_text, made again each frame", device, [&](int i) {
            // Two texts of equal length alternate, so no frame asks for the text of the frame
            // before it, and the work stays alike from frame to frame.
            request.text = (i % 2) ? L"0:05:10 / 1:45:00" : L"0:05:11 / 1:45:00";
            text.set(request);
            text.draw(10, 20, client, 1.0f);
        });
        // Noted before the device objects are given up, and printed at the very end.
        const std::uint32_t made = text.builds();
        text.invalidate_device_objects();
        text.delete_device_objects();

        ID3DXFontPtr font;
        // A negative height asks for the height of the characters, not of the whole cell with its
        // internal leading.
        utility::com_check(::D3DXCreateFontW(device, -18, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                                             ANTIALIASED_QUALITY, 0, L"Tahoma", &font));
        // Loads the line's glyphs into video memory beforehand, so the timed frames do not pay for
        // it. The -1 says that the string ends with a NUL.
        font->PreloadTextW(line, -1);
        run("ID3DXFont::DrawText each frame", device, [&](int) {
            // With DT_NOCLIP the rectangle serves to give the top-left corner; text that outgrows
            // it is still drawn.
            RECT place = {10, 20, 400, 60};
            font->DrawTextW(nullptr, line, -1, &place, DT_NOCLIP, 0xFFFFFFFF);
        });
        save_look(device, [&](int) {
            RECT place = {10, 20, 400, 60};
            font->DrawTextW(nullptr, line, -1, &place, DT_NOCLIP, 0xFFFFFFFF);
        }, L"look_d3dx_font.png");
        ID3DXSpritePtr sprite;
        utility::com_check(::D3DXCreateSprite(device, &sprite));
        run("ID3DXFont with one sprite, 9 draws (outline)", device, [&](int) {
            // The sprite collects the nine draws and sends them to the device together at End,
            // where separate DrawTextW calls without a sprite would not share a batch.
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The offsets run from -1 to 1 both ways: eight black copies lie around the
                    // text's place and one white copy exactly on it.
                    RECT place = {10 + dx, 20 + dy, 400, 60};
                    font->DrawTextW(sprite, line, -1, &place, DT_NOCLIP, dx == 0 && dy == 0 ? 0xFFFFFFFF : 0xFF000000);
                }
            sprite->End();
        });
        save_look(device, [&](int) {
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    RECT place = {10 + dx, 20 + dy, 400, 60};
                    font->DrawTextW(sprite, line, -1, &place, DT_NOCLIP, dx == 0 && dy == 0 ? 0xFFFFFFFF : 0xFF000000);
                }
            sprite->End();
        }, L"look_d3dx_font_outlined.png");
        std::printf("  (screen_text made %u textures)\n", static_cast<unsigned>(made));
        return 0;
    } catch (const _com_error& e) {
        std::printf("failed: 0x%08lx\n", static_cast<unsigned long>(e.Error()));
        return 1;
    }
}
