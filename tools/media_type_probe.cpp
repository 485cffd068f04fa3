// What a medium's video looks like on its way to the renderer: a graph with a
// renderless VMR-9 and the player's own allocator-presenter renders FILE and
// prints every connection's media type, the types the renderer's source
// offers (with the row layout their sample size implies), the renderer's
// surface and its pitch; then plays for a moment and writes the presenter's
// texture (what the player draws) to OUT.ppm and the renderer's surface, row
// by row at its pitch, to OUT.surface.
//
//   media_type_probe FILE OUT              the connection RenderFile made
//   media_type_probe --player FILE OUT     ... then the player's own reconnection
//   media_type_probe --as SUBTYPE FILE OUT ... then a connection with the first
//                                          offered type of that name (YV12,
//                                          NV12, YUY2, RGB32, ARGB32, ...)
//
// Exits with 0 once the files are written, 1 on a failed call, 2 on a bad
// command line.
#include "player/filter_pins.h"
#include "player/media_format.h"
#include "player/video_connection.h"
#include "render/allocator_presenter.h"
#include "utility/com_error.h"
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include "support/d3d_device.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

// The cookie that ties the presenter to the renderer: probe() gives it to AdviseSurfaceAllocator
// and must pass the same value to GetSurface and get_texture to reach this stream's surface and
// texture.
const DWORD_PTR stream_id = 0xABCD;

// Gives the name that --as is matched against, so the spelling here is what the command line must
// use, case included. The RGB subtypes are compared as whole GUIDs first, because their Data1 is
// no four-character code and would fall through to "other".
std::string subtype_name(const AM_MEDIA_TYPE& type)
{
    if (type.subtype == MEDIASUBTYPE_ARGB32) return "ARGB32";
    if (type.subtype == MEDIASUBTYPE_RGB32) return "RGB32";
    if (type.subtype == MEDIASUBTYPE_RGB24) return "RGB24";
    if (type.subtype == MEDIASUBTYPE_RGB565) return "RGB565";
    if (type.subtype == MEDIASUBTYPE_RGB555) return "RGB555";
    // A four-character code lies in Data1 with its first letter in the lowest byte: 0x32315659
    // gives 0x59, 0x56, 0x31, 0x32, which is "YV12".
    const DWORD c = type.subtype.Data1;
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) {
        const char letter = static_cast<char>((c >> shift) & 0xFF);
        // One byte outside printable ASCII rejects the whole code. Bytes from 0x80 up are caught
        // whether char is signed (they turn negative) or not.
        if (letter < 32 || letter > 126) return "other";
        name += letter;
    }
    return name;
}

const char* layout_name(row_layout layout)
{
    switch (layout) {
    case row_layout::as_described: return "rows as described";
    case row_layout::padded: return "padded rows";
    default: return "rows unknown";
    }
}

// Prints one type on one line. When read_bitmap_header finds no header to read, the line ends
// after the subtype name or "not video", and pbFormat is not touched.
void print_type(const char* indent, const AM_MEDIA_TYPE& type)
{
    std::printf("%s%s", indent, type.majortype == MEDIATYPE_Video ? subtype_name(type).c_str() : "not video");
    BITMAPINFOHEADER header = {};
    if (read_bitmap_header(type, header)) {
        const RECT& source = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->rcSource;  // same offset in both
        std::printf(" %s %ld x %ld, %u bits, biSizeImage %lu, rcSource %ld,%ld,%ld,%ld, %s",
                    type.formattype == FORMAT_VideoInfo2 ? "VIDEOINFOHEADER2" : "VIDEOINFOHEADER", header.biWidth,
                    header.biHeight, header.biBitCount, header.biSizeImage, source.left, source.top, source.right,
                    source.bottom, layout_name(sample_row_layout(type)));
        // Only the second header form carries the picture's aspect ratio, so the cast is made
        // after the format type has been checked.
        if (type.formattype == FORMAT_VideoInfo2) {
            const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
            std::printf(", aspect %lu:%lu", info->dwPictAspectRatioX, info->dwPictAspectRatioY);
        }
    }
    std::printf("\n");
}

void print_connections(IFilterGraph2* graph)
{
    IEnumFiltersPtr filters;
    utility::com_check(graph->EnumFilters(&filters));
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        FILTER_INFO info = {};
        utility::com_check(filter->QueryFilterInfo(&info));
        // QueryFilterInfo hands out a counted reference to the graph; without this Release each
        // filter listed would keep the graph alive.
        if (info.pGraph != nullptr) info.pGraph->Release();
        std::printf("%ls\n", info.achName);
        for_each_connection(filter, [](const AM_MEDIA_TYPE& type) {
            print_type("  ", type);
            return false;
        });
        filter = nullptr;
    }
}

// Writes the texture as a binary PPM. A render target in video memory can't be locked directly, so
// its top level is first copied into a system-memory surface.
void write_texture(IDirect3DDevice9* device, IDirect3DTexture9* texture, const std::wstring& path)
{
    IDirect3DSurface9Ptr level, copy;
    utility::com_check(texture->GetSurfaceLevel(0, &level));
    D3DSURFACE_DESC description = {};
    utility::com_check(level->GetDesc(&description));
    // GetRenderTargetData needs a destination of the same size and format as its source, hence the
    // values taken from the description.
    utility::com_check(device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format,
                                                           D3DPOOL_SYSTEMMEM, &copy, nullptr));
    utility::com_check(device->GetRenderTargetData(level, copy));
    D3DLOCKED_RECT locked = {};
    utility::com_check(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    utility::scope_guard unlock([&copy] { copy->UnlockRect(); });
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) _com_issue_error(E_FAIL);
    // Declared after the unlock guard, so on leaving the function the file is closed first and the
    // surface unlocked second.
    utility::scope_guard close(std::fclose, out);
    std::fprintf(out, "P6\n%u %u\n255\n", description.Width, description.Height);
    for (UINT y = 0; y < description.Height; ++y) {
        // Rows start a pitch apart, which may be more than 4 * Width bytes; any padding is left
        // out of the picture.
        const BYTE* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
        for (UINT x = 0; x < description.Width; ++x) {
            // Takes pixels to be four bytes in the order blue, green, red, unused, and turns them
            // into PPM's red, green, blue: for x = 2 it reads bytes 10, 9 and 8 of the row.
            const BYTE rgb[3] = {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
            std::fwrite(rgb, 1, 3, out);
        }
    }
}

// Dumps the surface's memory unconverted, row padding included, so a reader of the file needs the
// size, format and pitch printed here to make sense of it.
void write_surface(IDirect3DSurface9* surface, const std::wstring& path)
{
    D3DSURFACE_DESC description = {};
    utility::com_check(surface->GetDesc(&description));
    D3DLOCKED_RECT locked = {};
    utility::com_check(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    utility::scope_guard unlock([surface] { surface->UnlockRect(); });
    const bool planar = description.Format == static_cast<D3DFORMAT>(MAKEFOURCC('Y', 'V', '1', '2')) ||
                        description.Format == static_cast<D3DFORMAT>(MAKEFOURCC('N', 'V', '1', '2'));
    // In YV12 and NV12 the chroma follows the luma and takes half as many rows again at the full
    // pitch: a height of 480 gives 720 rows, and with a pitch of 768 a file of 552960 bytes.
    const UINT rows = planar ? description.Height * 3 / 2 : description.Height;
    std::printf("renderer's surface: %u x %u, format %08lx, pitch %d; %u rows written\n", description.Width,
                description.Height, static_cast<unsigned long>(description.Format), locked.Pitch, rows);
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) _com_issue_error(E_FAIL);
    utility::scope_guard close(std::fclose, out);
    std::fwrite(locked.pBits, 1, static_cast<size_t>(locked.Pitch) * rows, out);
}

// Builds the graph, reconnects it if a mode asks for that, plays it and writes both files. Returns
// 1 when there is no usable connection; other failed calls leave as a _com_error, which wmain
// turns into the same exit code.
int probe(const std::wstring& file, const std::wstring& out, const std::wstring& mode, const std::string& wanted)
{
    // Declared first so that it is destroyed last, after the graph, renderer and presenter that
    // use its device.
    test_support::d3d_device d3d;
    IFilterGraph2Ptr graph;
    utility::com_check(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFilterGraph2),
                                          reinterpret_cast<void**>(&graph)));
    IBaseFilterPtr renderer;
    utility::com_check(::CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                          reinterpret_cast<void**>(&renderer)));
    IVMRFilterConfig9Ptr config;
    utility::com_check(renderer->QueryInterface(__uuidof(IVMRFilterConfig9), reinterpret_cast<void**>(&config)));
    // The mode has to be chosen before the renderer is connected, so this comes well ahead of
    // RenderFile.
    utility::com_check(config->SetRenderingMode(VMR9Mode_Renderless));
    IVMRSurfaceAllocatorNotify9Ptr notify;
    utility::com_check(
        renderer->QueryInterface(__uuidof(IVMRSurfaceAllocatorNotify9), reinterpret_cast<void**>(&notify)));
    IVMRSurfaceAllocator9Ptr allocator(new allocator_presenter(nullptr, d3d.device));
    // A plain pointer without a reference of its own, valid as long as allocator holds the object.
    // It is needed for get_texture, which is called on the class and not through the interface.
    allocator_presenter* presenter = static_cast<allocator_presenter*>(allocator.GetInterfacePtr());
    // The two sides are introduced to each other, then the renderer is given the device, all
    // before a connection can make it ask for surfaces.
    utility::com_check(notify->AdviseSurfaceAllocator(stream_id, allocator));
    utility::com_check(allocator->AdviseNotify(notify));
    utility::com_check(notify->SetD3DDevice(d3d.device, ::MonitorFromWindow(d3d.window(), MONITOR_DEFAULTTOPRIMARY)));
    utility::com_check(config->SetNumberOfStreams(1));
    // The renderer is in the graph before RenderFile because the graph builder tries filters
    // already present before it adds others.
    utility::com_check(graph->AddFilter(renderer, L"Video Mixing Renderer 9"));

    // The result is printed and not checked: a file may render in part, for instance without its
    // sound, and what counts is whether the renderer's input got connected.
    const HRESULT rendered = graph->RenderFile(file.c_str(), nullptr);
    std::printf("RenderFile %08lx\n", static_cast<unsigned long>(rendered));
    print_connections(graph);
    IPinPtr input, source;
    if (!find_connected_input(renderer, input, source)) {
        std::printf("the renderer is not connected\n");
        return 1;
    }
    // Fetched before any reconnection. The vector owns the types, so it must outlive chosen, which
    // points into it.
    const std::vector<media_type_ptr> offered = offered_types(source);
    std::printf("the renderer's source offers:\n");
    for (const media_type_ptr& type : offered) print_type("  ", *type);

    if (mode == L"--player") connect_video_with_packed_rows(graph, renderer);
    if (mode == L"--as") {
        const AM_MEDIA_TYPE* chosen = nullptr;
        for (const media_type_ptr& type : offered)
            if (chosen == nullptr && type->majortype == MEDIATYPE_Video && subtype_name(*type) == wanted) chosen = type.get();
        if (chosen == nullptr) {
            std::printf("no offered type %s\n", wanted.c_str());
            return 1;
        }
        // Disconnect acts on one pin only, so both ends are broken before they can be joined
        // again.
        utility::com_check(graph->Disconnect(source));
        utility::com_check(graph->Disconnect(input));
        // ConnectDirect puts no converter in between, so success means that both pins accept the
        // chosen type as it is.
        const HRESULT connected = graph->ConnectDirect(source, input, chosen);
        std::printf("ConnectDirect %s %08lx\n", wanted.c_str(), static_cast<unsigned long>(connected));
        if (FAILED(connected)) return 1;
    }
    if (mode != L"") {
        AM_MEDIA_TYPE now = {};
        utility::com_check(input->ConnectionMediaType(&now));
        // ConnectionMediaType fills in a format block that the caller must free; std::ref makes
        // the guard work on this variable and not on a copy.
        utility::scope_guard free_now(free_media_type_contents, std::ref(now));
        print_type("now connected: ", now);
    }

    IMediaControlPtr control;
    utility::com_check(graph->QueryInterface(__uuidof(IMediaControl), reinterpret_cast<void**>(&control)));
    utility::com_check(control->Run());
    ::Sleep(1000);
    // Pausing keeps the stream from moving on while the surface and the texture are read one after
    // the other.
    utility::com_check(control->Pause());
    ::Sleep(200);
    IDirect3DSurface9Ptr surface;
    utility::com_check(presenter->GetSurface(stream_id, 0, 0, &surface));
    write_surface(surface, out + L".surface");
    IDirect3DTexture9Ptr texture = presenter->get_texture(stream_id);
    if (!texture) _com_issue_error(E_POINTER);
    write_texture(d3d.device, texture, out + L".ppm");
    utility::com_check(control->Stop());
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    std::wstring mode;
    std::string wanted;
    // The mode is copied before erase, which moves the later arguments down over it.
    if (!args.empty() && args[0] == L"--player") mode = args[0], args.erase(args.begin());
    // Needs two arguments at least, as the subtype is read from args[1]; a lone --as stays in the
    // list and ends in the usage message.
    if (args.size() > 1 && args[0] == L"--as") {
        mode = args[0];
        wanted.assign(args[1].begin(), args[1].end());
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: media_type_probe [--player | --as SUBTYPE] FILE OUT\n");
        return 2;
    }
    if (FAILED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    // Stays 1 when probe() throws, as the handler only prints the error.
    int code = 1;
    try {
        code = probe(args[0], args[1], mode, wanted);
    } catch (const _com_error& error) {
        std::printf("failed: %08lx\n", static_cast<unsigned long>(error.Error()));
    }
    // TerminateProcess skips the C runtime's own flushing at exit, so buffered output would be
    // lost without this. The two output files were already closed by their guards inside probe().
    std::fflush(stdout);
    // The splitter's threads may still be winding down; end here, as the
    // test programs do.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}
