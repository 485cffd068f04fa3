// The platform's default renderer in a borderless window of a given client
// size at the screen's top-left corner: what the default renderer costs
// in tolvik's full-screen and zoomed states (Wine's IVideoWindow
// full-screen mode answers E_NOTIMPL).
//
//   bare_sized_window WIDTH HEIGHT FILE
//
// Writes "bare graph: open", "bare graph: running" and "bare graph: complete"
// to the debugger output, as bare_graph_player does. Exits with 0 once
// EC_COMPLETE has come, 1 on a failed call, 2 on a bad command line.
#include <windows.h>
#include <dshow.h>

#include <cstdio>
#include <cwchar>

namespace {

void debug_line(const char* text)
{
    ::OutputDebugStringA(text);
    ::OutputDebugStringA("\n");
}

bool check(HRESULT hr, const char* what)
{
    if (SUCCEEDED(hr)) return true;
    std::printf("%s: %08lx\n", what, static_cast<unsigned long>(hr));
    return false;
}

int play(long width, long height, const wchar_t* file)
{
    IGraphBuilder* graph = nullptr;
    if (!check(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph)),
               "CoCreateInstance"))
        return 1;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* video = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    debug_line("bare graph: open");
    if (!check(graph->RenderFile(file, nullptr), "RenderFile")) return 1;
    if (!check(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video)), "IVideoWindow")) return 1;
    if (!check(video->put_WindowStyle(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), "put_WindowStyle")) return 1;
    if (!check(video->SetWindowPosition(0, 0, width, height), "SetWindowPosition")) return 1;
    if (!check(video->put_Visible(OATRUE), "put_Visible")) return 1;
    if (!check(control->Run(), "Run")) return 1;
    debug_line("bare graph: running");

    HANDLE ready = nullptr;
    events->GetEventHandle(reinterpret_cast<OAEVENT*>(&ready));
    const ULONGLONG deadline = ::GetTickCount64() + 120000;
    bool completed = false;
    while (!completed && ::GetTickCount64() < deadline) {
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &ready, FALSE, 1000, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            continue;
        }
        long code = 0;
        LONG_PTR first = 0, second = 0;
        while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
            events->FreeEventParams(code, first, second);
            if (code == EC_COMPLETE) completed = true;
        }
    }
    if (completed) debug_line("bare graph: complete");
    control->Stop();
    video->put_Visible(OAFALSE);
    video->Release();
    events->Release();
    control->Release();
    graph->Release();
    return completed ? 0 : 3;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_sized_window WIDTH HEIGHT FILE\n");
        return 2;
    }
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = play(std::wcstol(argv[1], nullptr, 10), std::wcstol(argv[2], nullptr, 10), argv[3]);
    ::CoUninitialize();
    return code;
}
