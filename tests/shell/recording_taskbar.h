// An ITaskbarList3 that notes the calls the player makes, as text, and can
// be told to fail them. Made with new and held in smart pointers, which
// delete it.
#pragma once

#include "utility/com_ptr.h"

#include <atomic>
#include <string>
#include <vector>

namespace shell_test {

// The interface methods pass through note, so `calls` holds them in the order they came, failed
// ones included. Nothing here empties the lists; a test that looks at one step must clear them or
// count from where it began.
class recording_taskbar final : public ITaskbarList3 {
public:
    // The thumbnail buttons as added or updated: id, tip and icon.
    struct button {
        UINT id;
        std::wstring tip;
        HICON icon;
    };

    std::vector<std::string> calls;
    std::vector<button> added;
    std::vector<button> updated;
    // Stored by the two progress methods and the two that add or update buttons; the others ignore
    // the handle they are given.
    HWND window = nullptr;  // the window of the last call
    // Every call from then on answers this.
    HRESULT answer = S_OK;
    // ThumbBarAddButtons answers this when `answer` is a success.
    HRESULT add_answer = S_OK;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        // The interfaces form one chain of single inheritance, so the same pointer serves for all
        // four.
        if (id == __uuidof(IUnknown) || id == __uuidof(ITaskbarList) || id == __uuidof(ITaskbarList2)
            || id == __uuidof(ITaskbarList3)) {
            *out = static_cast<ITaskbarList3*>(this);
            // The caller gets a reference of its own and has to release it, as COM requires.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because `references` is gone once the object has deleted
        // itself.
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }

    // ITaskbarList
    HRESULT STDMETHODCALLTYPE HrInit() override { return note("HrInit"); }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return note("AddTab"); }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return note("DeleteTab"); }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return note("ActivateTab"); }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return note("SetActiveAlt"); }
    // ITaskbarList2
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return note("MarkFullscreenWindow"); }

    // ITaskbarList3
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND h, ULONGLONG completed, ULONGLONG total) override
    {
        window = h;
        return note("value " + std::to_string(completed) + "/" + std::to_string(total));
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND h, TBPFLAG flags) override
    {
        window = h;
        // The flags are compared whole, so a value other than the four named, a combination
        // included, is noted as "indeterminate".
        const char* name = flags == TBPF_NOPROGRESS  ? "none"
                           : flags == TBPF_NORMAL    ? "normal"
                           : flags == TBPF_PAUSED    ? "paused"
                           : flags == TBPF_ERROR     ? "error"
                                                     : "indeterminate";
        return note(std::string("state ") + name);
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return note("RegisterTab"); }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return note("UnregisterTab"); }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return note("SetTabOrder"); }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return note("SetTabActive"); }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND h, UINT count, LPTHUMBBUTTON buttons) override
    {
        window = h;
        // The buttons are described and kept before the answer is known, so a test can see what
        // was offered even when the add is made to fail.
        const HRESULT result = note("add " + describe(buttons, count, added));
        // A failing `answer` wins over add_answer. With `answer` left at S_OK, add_answer can fail
        // the adding of buttons alone while the other calls still succeed.
        return FAILED(result) ? result : add_answer;
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND h, UINT count, LPTHUMBBUTTON buttons) override
    {
        window = h;
        return note("update " + describe(buttons, count, updated));
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return note("ThumbBarSetImageList"); }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return note("SetOverlayIcon"); }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return note("SetThumbnailTooltip"); }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return note("SetThumbnailClip"); }

private:
    // Starts at zero, not one: the first smart pointer's AddRef makes it 1, and the Release that
    // brings it back to 0 deletes the object.
    std::atomic<ULONG> references{0};

    HRESULT note(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }

    // "Previous Play Next": the tips in order; each button is also kept.
    static std::string describe(const THUMBBUTTON* buttons, UINT count, std::vector<button>& into)
    {
        std::string tips;
        for (UINT i = 0; i < count; ++i) {
            const THUMBBUTTON& b = buttons[i];
            // A field counts only when its mask bit is set; otherwise the tip is kept empty and
            // the icon null, whatever the structure holds. The tip is copied, so it outlives the
            // caller's array.
            into.push_back({b.iId, (b.dwMask & THB_TOOLTIP) ? b.szTip : L"", (b.dwMask & THB_ICON) ? b.hIcon : nullptr});
            if (i > 0) tips += ' ';
            // Each wide character is cut to one char, so only ASCII tips read back as they were.
            for (const wchar_t* c = into.back().tip.c_str(); *c != 0; ++c) tips += static_cast<char>(*c);
            if (!(b.dwMask & THB_ICON) || b.hIcon == nullptr) tips += "(no icon)";
            // Flags that are not given count as not enabled, just like disabled or hidden ones. An
            // update with an enabled Play and a disabled Next, both with icons, is noted as
            // "update Play Next(not enabled)".
            if (!(b.dwMask & THB_FLAGS) || (b.dwFlags & (THBF_DISABLED | THBF_HIDDEN)) != 0) tips += "(not enabled)";
        }
        return tips;
    }
};

} // namespace shell_test
