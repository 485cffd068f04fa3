// A process that gives up a call and then ends as the player does.
//
//   given_up_call_program parser | returning | late
//
// parser: the platform's AVI splitter is connected to a source whose reads
// never return, so the connection waits inside the parser for good and is
// given up after a second. returning: the call returns in time. late: the
// call is given up, then returns, and its thread is held in its own exit
// until a moment after the program has asked to be ended.
// Either way the program then asks to be ended at once with 7, and exits
// with 3 when it was not.
#include "utility/call_within.h"
#include "utility/com_ptr.h"
#include "utility/owned_handle.h"

#include <dshow.h>

#include <cstdio>
#include <cstring>

namespace {

const UINT ended_at_once = 7;
const int exited = 3;

// A source pin whose reads wait for good; it lives as long as the process.
class never_reading_pin : public IPin, public IAsyncReader {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPin) {
            *out = static_cast<IPin*>(this);
        } else if (iid == IID_IAsyncReader) {
            *out = static_cast<IAsyncReader*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect() override { return S_FALSE; }
    STDMETHODIMP ConnectedTo(IPin** pin) override
    {
        *pin = nullptr;
        return VFW_E_NOT_CONNECTED;
    }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return VFW_E_NOT_CONNECTED; }
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override
    {
        info->pFilter = nullptr;
        info->dir = PINDIR_OUTPUT;
        info->achName[0] = L'\0';
        return S_OK;
    }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override
    {
        *direction = PINDIR_OUTPUT;
        return S_OK;
    }
    STDMETHODIMP QueryId(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP EndOfStream() override { return S_OK; }
    // IPin's and IAsyncReader's flushes share these.
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return wait_for_good(); }
    STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return wait_for_good(); }
    STDMETHODIMP SyncReadAligned(IMediaSample*) override { return wait_for_good(); }
    STDMETHODIMP SyncRead(LONGLONG, LONG, BYTE*) override { return wait_for_good(); }
    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override
    {
        *total = *available = 1 << 20;
        return S_OK;
    }

private:
    static HRESULT wait_for_good()
    {
        ::Sleep(INFINITE);
        return E_FAIL;
    }
};

never_reading_pin source;

// The late call's thread, in its exit, waits for `let_end`, which another
// thread sets a moment after `ending_asked`.
HANDLE ending_started = nullptr;
HANDLE ending_asked = nullptr;
HANDLE let_end = nullptr;

struct ending_hold {
    ~ending_hold()
    {
        ::SetEvent(ending_started);
        ::WaitForSingleObject(let_end, 10000);
    }
};
thread_local ending_hold held_in_its_end;

DWORD WINAPI end_a_moment_after_asked(void*)
{
    ::WaitForSingleObject(ending_asked, INFINITE);
    ::Sleep(200);
    ::SetEvent(let_end);
    return 0;
}

int report(const char* what, HRESULT result)
{
    std::printf("%s failed with %08lx\n", what, static_cast<unsigned long>(result));
    return 4;
}

} // namespace

int main(int argc, char** argv)
{
    const bool parser = argc > 1 && std::strcmp(argv[1], "parser") == 0;
    const bool late = argc > 1 && std::strcmp(argv[1], "late") == 0;
    HRESULT result = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(result)) return report("CoInitializeEx", result);

    IGraphBuilderPtr graph;
    IBaseFilterPtr splitter;
    IPinPtr input;
    if (parser) {
        result = ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    reinterpret_cast<void**>(&graph));
        if (FAILED(result)) return report("CoCreateInstance(CLSID_FilterGraph)", result);
        result = ::CoCreateInstance(CLSID_AviSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(&splitter));
        if (FAILED(result)) return report("CoCreateInstance(CLSID_AviSplitter)", result);
        result = graph->AddFilter(splitter, L"AVI Splitter");
        if (FAILED(result)) return report("AddFilter", result);
        IEnumPinsPtr pins;
        result = splitter->EnumPins(&pins);
        if (FAILED(result)) return report("EnumPins", result);
        if (pins->Next(1, &input, nullptr) != S_OK) return report("IEnumPins::Next", E_FAIL);
    }

    utility::owned_handle let_return, started, asked, end, ender;
    if (late) {
        let_return = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        started = ending_started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        asked = ending_asked = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        end = let_end = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Started now: a thread starting later would wait for the one in its exit.
        ender = ::CreateThread(nullptr, 0, &end_a_moment_after_asked, nullptr, 0, nullptr);
        if (ender == nullptr) return report("CreateThread", HRESULT_FROM_WIN32(::GetLastError()));
    }
    const HANDLE release = let_return;

    // The call holds what it works on, as the player's RenderFile holds its
    // graph: the main thread lets go of its own references.
    const std::optional<HRESULT> returned = utility::call_within(
        [graph, splitter, input, release] {
            if (release != nullptr) {
                static_cast<void>(&held_in_its_end);
                ::WaitForSingleObject(release, INFINITE);
            }
            if (!input) return S_OK;
            AM_MEDIA_TYPE type = {};
            type.majortype = MEDIATYPE_Stream;
            type.subtype = MEDIASUBTYPE_Avi;
            return input->ReceiveConnection(&source, &type);
        },
        1000);
    input = nullptr;
    splitter = nullptr;
    graph = nullptr;
    const char* what = returned ? "returned" : "given up";
    if (late) {
        ::SetEvent(let_return);
        ::WaitForSingleObject(started, INFINITE);
        what = "given up, returned, ending";
        ::SetEvent(asked);
    }
    std::printf("%s; %d still running\n", what, utility::calls_still_running());
    std::fflush(stdout);
    utility::end_if_calls_still_running(ended_at_once);
    return exited;
}
