// Drops files on a window the way a file manager's drag does, for the
// end-to-end tests: OLE drag and drop from this process, with the pointer
// put over the middle of the window first.
//
//   drop_files HWND PATH...
//
// HWND is hexadecimal ("0x" and all). The drag ends in a drop as soon as
// the target has been entered. Prints the effect the target chose ("copy",
// "none", ...). Exit code 0 when the drop was made and taken, 1 when the
// target refused it, 2 on bad arguments, 3 when the drag failed.
#include "shell/hdrop_data_object.h"

#include <ole2.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Lets the drag run a few rounds, so that the target sees DragEnter and
// DragOver, then drops.
class dropping_source : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** result) override
    {
        if (result == nullptr) return E_POINTER;
        if (id == IID_IUnknown || id == IID_IDropSource) {
            *result = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override
    {
        if (escape) return DRAGDROP_S_CANCEL;
        return ++rounds < 4 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

    int rounds = 0;
};

} // namespace

int wmain(int count, wchar_t** arguments)
{
    if (count < 3) return 2;
    wchar_t* end = nullptr;
    const HWND target = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoull(arguments[1], &end, 16)));
    if (*end != L'\0' || !::IsWindow(target)) return 2;
    std::vector<std::wstring> paths(arguments + 2, arguments + count);

    if (FAILED(::OleInitialize(nullptr))) return 3;
    RECT area = {};
    ::GetWindowRect(target, &area);
    ::SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);

    int code = 3;
    {
        IDataObjectPtr data(new shell_test::hdrop_data_object(paths));
        dropping_source source;
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT hr = ::DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
        std::printf("%s\n", effect == DROPEFFECT_COPY ? "copy" : effect == DROPEFFECT_NONE ? "none" : "other");
        std::fflush(stdout);
        if (hr == DRAGDROP_S_DROP) code = effect == DROPEFFECT_COPY ? 0 : 1;
        else std::fprintf(stderr, "DoDragDrop returned %08lx\n", static_cast<unsigned long>(hr));
    }
    ::OleUninitialize();
    return code;
}
