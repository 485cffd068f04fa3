// Times the ways of putting a line of text over the picture, per frame of a
// 640 x 480 window: the screen_text texture made once and drawn each frame,
// the same made again each frame (a text that changes every frame), and
// D3DX's ID3DXFont drawing it each frame; against frames with no text. The
// CPU figure is the process's (Wine's software rasteriser draws on threads
// of its own), the wall figure the frame's.
#include "render/frame_geometry.h"
#include "render/screen_text.h"
#include "utility/com_error.h"
#include "utility/com_ptr.h"

#include <cstdio>
#include <functional>

_COM_SMARTPTR_TYPEDEF(ID3DXFont, __uuidof(ID3DXFont));
_COM_SMARTPTR_TYPEDEF(ID3DXSprite, __uuidof(ID3DXSprite));

namespace {

const int width = 640;
const int height = 480;
const int frames = 600;

double now_ms()
{
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double process_cpu_ms()
{
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// One frame drawn over a half white, half black picture, saved as a PNG
// for a look at the text.
void save_look(IDirect3DDevice9* device, const std::function<void(int)>& draw, const wchar_t* file)
{
    utility::com_check(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0));
    const D3DRECT white = {0, 0, width, 32};
    utility::com_check(device->Clear(1, &white, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0));
    utility::com_check(device->BeginScene());
    draw(0);
    utility::com_check(device->EndScene());
    IDirect3DSurface9Ptr back, copy;
    utility::com_check(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    utility::com_check(
        device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr));
    utility::com_check(device->GetRenderTargetData(back, copy));
    const RECT part = {0, 0, 240, 64};
    utility::com_check(::D3DXSaveSurfaceToFileW(file, D3DXIFF_PNG, copy, nullptr, &part));
}

void run(const char* what, IDirect3DDevice9* device, const std::function<void(int)>& draw)
{
    auto frame = [&](int i) {
        utility::com_check(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0));
        utility::com_check(device->BeginScene());
        draw(i);
        utility::com_check(device->EndScene());
        utility::com_check(device->Present(nullptr, nullptr, nullptr, nullptr));
    };
    for (int i = 0; i < 30; ++i) frame(i);  // warm up: fonts, first textures
    const double cpu = process_cpu_ms();
    const double wall = now_ms();
    for (int i = 0; i < frames; ++i) frame(i);
    std::printf("  %-44s CPU %6.3f ms/frame  wall %6.3f ms/frame\n", what, (process_cpu_ms() - cpu) / frames,
                (now_ms() - wall) / frames);
}

} // namespace

int main()
{
    try {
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
        device->SetTransform(D3DTS_PROJECTION, &projection);

        const wchar_t* const line = L"0:05:10 / 1:45:00";
        std::printf("a line of %d pixels (\"0:05:10 / 1:45:00\"), %d frames of %dx%d\n", 18, frames, width, height);
        run("no text", device, [](int) {});

        screen_text text;
        utility::com_check(text.create_device_objects(device));
        utility::com_check(text.restore_device_objects());
        text_request request;
        request.text = line;
        request.pixel_height = 18;
        text.set(request);
        run("screen_text, made once", device, [&](int) { text.draw(10, 20, client, 1.0f); });
        save_look(device, [&](int) { text.draw(10, 20, client, 1.0f); }, L"look_screen_text.png");
        run("screen_text, fading (alpha each frame)", device,
            [&](int i) { text.draw(10, 20, client, static_cast<float>(i % 100) / 100.0f); });
        run("screen_text, made again each frame", device, [&](int i) {
            request.text = (i % 2) ? L"0:05:10 / 1:45:00" : L"0:05:11 / 1:45:00";
            text.set(request);
            text.draw(10, 20, client, 1.0f);
        });
        const std::uint32_t made = text.builds();
        text.invalidate_device_objects();
        text.delete_device_objects();

        ID3DXFontPtr font;
        utility::com_check(::D3DXCreateFontW(device, -18, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                                             ANTIALIASED_QUALITY, 0, L"Tahoma", &font));
        font->PreloadTextW(line, -1);
        run("ID3DXFont::DrawText each frame", device, [&](int) {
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
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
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
