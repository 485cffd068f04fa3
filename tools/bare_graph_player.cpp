// The cheapest way to play a file with DirectShow, for comparison with the
// player: a filter graph, RenderFile with the platform's default renderers,
// Run, and wait for the end of the stream.
//
//   bare_graph_player [--size WxH] FILE
//   bare_graph_player --cycles N FILE
//
// Writes "bare graph: open", "bare graph: running" and "bare graph: complete"
// to the debugger output (the open line just before RenderFile, the graph
// left running half a second after the complete line), so a script can time
// the run from outside, and prints the clip's length and the end
// position on standard output. Exits with 0 once EC_COMPLETE has come, 1 on
// a failed call, 2 on a bad command line, 3 when the clip did not end within
// twice its length plus 30 seconds.
//
// The renderer's window is the video's size, with a frame, unless --size
// makes it a borderless window of that size at the screen's top-left corner,
// as the player's own window is (it draws its own title bar); the screen's
// size stands for full screen, since Wine's IVideoWindow answers E_NOTIMPL
// to put_FullScreenMode. A framed window cannot be given a client area as
// large as the screen: the window manager's limit is the screen. It prints
// "window WxH" (the client area the picture is drawn into, IBasicVideo's
// destination) before Run.
//
// With --cycles it builds the graph for FILE, pauses it for a moment, stops
// and releases it N times, and prints the process's working set and page-file
// use every 10 cycles: what building graphs costs in memory without the player.
#include "utility/com_error.h"
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#if defined(__MINGW32__)
__CRT_UUID_DECL(IVideoWindow, 0x56a868b4, 0x0ad4, 0x11ce, 0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70)
#endif
_COM_SMARTPTR_TYPEDEF(IVideoWindow, __uuidof(IVideoWindow));

namespace {

// The default renderer's window size: width 0 leaves it as RenderFile made it.
struct placement {
    long width = 0;
    long height = 0;
};

void debug_line(const char* text)
{
    ::OutputDebugStringA((std::string(text) + "\n").c_str());
}

// Pumps messages (the default video renderer's window lives on this
// thread) until the graph reports the end of the stream or the time runs out.
bool wait_for_completion(IMediaEventEx* events, DWORD timeout_ms)
{
    HANDLE ready = nullptr;
    utility::com_check(events->GetEventHandle(reinterpret_cast<OAEVENT*>(&ready)));
    const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return false;
        const DWORD woken =
            ::MsgWaitForMultipleObjects(1, &ready, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            continue;
        }
        if (woken != WAIT_OBJECT_0) continue;
        long code = 0;
        LONG_PTR first = 0, second = 0;
        while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
            events->FreeEventParams(code, first, second);
            if (code == EC_COMPLETE) return true;
            if (code == EC_ERRORABORT || code == EC_USERABORT) {
                std::printf("event %lx %llx\n", static_cast<unsigned long>(code),
                            static_cast<unsigned long long>(first));
                return false;
            }
        }
    }
}

void place_window(IGraphBuilder* graph, const placement& where)
{
    IVideoWindowPtr window;
    utility::com_check(graph->QueryInterface(__uuidof(IVideoWindow), reinterpret_cast<void**>(&window)));
    if (where.width > 0) {
        utility::com_check(window->put_WindowStyle(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
        utility::com_check(window->SetWindowPosition(0, 0, where.width, where.height));
    }
    IBasicVideo2Ptr video;
    utility::com_check(graph->QueryInterface(__uuidof(IBasicVideo2), reinterpret_cast<void**>(&video)));
    long left = 0, top = 0, width = 0, height = 0;
    utility::com_check(video->GetDestinationPosition(&left, &top, &width, &height));
    std::printf("window %ldx%ld\n", width, height);
}

int play(const wchar_t* file, const placement& where)
{
    IGraphBuilderPtr graph;
    utility::com_check(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                          reinterpret_cast<void**>(&graph)));
    IMediaControlPtr control;
    utility::com_check(graph->QueryInterface(__uuidof(IMediaControl), reinterpret_cast<void**>(&control)));
    IMediaEventExPtr events;
    utility::com_check(graph->QueryInterface(__uuidof(IMediaEventEx), reinterpret_cast<void**>(&events)));
    IMediaSeekingPtr seeking;
    utility::com_check(graph->QueryInterface(__uuidof(IMediaSeeking), reinterpret_cast<void**>(&seeking)));

    debug_line("bare graph: open");
    const HRESULT rendered = graph->RenderFile(file, nullptr);
    std::printf("RenderFile %08lx\n", static_cast<unsigned long>(rendered));
    utility::com_check(rendered);

    LONGLONG duration = 0;
    utility::com_check(seeking->GetDuration(&duration));
    std::printf("duration %.3f s\n", duration / 1e7);
    place_window(graph, where);

    utility::com_check(control->Run());
    debug_line("bare graph: running");
    const DWORD timeout = static_cast<DWORD>(2 * (duration / 10000) + 30000);
    const bool completed = wait_for_completion(events, timeout);
    if (completed) {
        debug_line("bare graph: complete");
        // A watcher reads each thread's figures at that line: the graph's
        // threads stay until it has (Stop ends the renderer's and the decoder's).
        ::Sleep(500);
    }

    LONGLONG position = 0;
    utility::com_check(seeking->GetCurrentPosition(&position));
    std::printf("position %.3f s\n", position / 1e7);
    utility::com_check(control->Stop());
    return completed ? 0 : 3;
}

int cycle(const wchar_t* file, long cycles)
{
    for (long i = 0; i <= cycles; ++i) {
        IGraphBuilderPtr graph;
        utility::com_check(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                              reinterpret_cast<void**>(&graph)));
        utility::com_check(graph->RenderFile(file, nullptr));
        IMediaControlPtr control;
        utility::com_check(graph->QueryInterface(__uuidof(IMediaControl), reinterpret_cast<void**>(&control)));
        utility::com_check(control->Pause());
        ::Sleep(50);
        utility::com_check(control->Stop());
        control = nullptr;
        IGraphBuilder* last = graph.Detach();
        const ULONG left = last->Release();
        if (left != 0) std::printf("cycle %ld: %lu references left on the graph\n", i, left);
        if (i % 10 == 0) {
            PROCESS_MEMORY_COUNTERS counters = {};
            counters.cb = sizeof counters;
            ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
            std::printf("cycle %ld working set %.1f MiB page file %.1f MiB\n", i,
                        counters.WorkingSetSize / 1048576.0, counters.PagefileUsage / 1048576.0);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool cycling = argc == 4 && std::wcscmp(argv[1], L"--cycles") == 0;
    const long cycles = cycling ? std::wcstol(argv[2], nullptr, 10) : 0;
    placement where;
    bool usable = argc == 2 || (cycling && cycles > 0);
    if (argc == 4 && std::wcscmp(argv[1], L"--size") == 0) {
        wchar_t* end = nullptr;
        where.width = std::wcstol(argv[2], &end, 10);
        if (*end == L'x') where.height = std::wcstol(end + 1, &end, 10);
        usable = *end == 0 && where.width > 0 && where.height > 0;
    }
    if (!usable) {
        std::fprintf(stderr, "usage: bare_graph_player [--size WxH] FILE\n"
                             "       bare_graph_player --cycles N FILE\n");
        return 2;
    }
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    utility::scope_guard uninitialise(::CoUninitialize);
    try {
        const int code = cycling ? cycle(argv[3], cycles) : play(argv[argc - 1], where);
        std::fflush(stdout);
        return code;
    } catch (const _com_error& e) {
        std::printf("failed: %08lx\n", static_cast<unsigned long>(e.Error()));
        return 1;
    }
}
