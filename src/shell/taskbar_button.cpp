/*
 * Keeps a window's taskbar button in step with playback through the shell's taskbar object.
 * button_created has to run first: it obtains the object, adds the three thumbnail buttons and
 * resets the record of what the button shows. follow then compares that record with the player,
 * sends just the calls that differ and stores the new record. A failure that cannot be got round
 * ends in give_up, which drops the object, so follow does nothing until button_created obtains one
 * again.
 */
#include "shell/taskbar_button.h"

#include "resource.h"
#include "shell/display_scale.h"
#include "utility/com_error.h"

#include <cmath>
#include <cwchar>

namespace {

const char button_created_signature[] = "bool __cdecl taskbar_button::button_created(struct HWND__ *,enum player_state)";
const char follow_signature[] =
    "void __cdecl taskbar_button::follow(struct HWND__ *,enum player_state,float,unsigned __int64)";

struct thumb_button {
    UINT command;
    WORD icon;
    const wchar_t* tip;
};

// In the panel's order; the middle one's icon follows the state.
const thumb_button previous_thumb = {ID_PREVIOUS, IDI_PREVIOUS, L"Previous"};
const thumb_button play_thumb = {ID_PLAY_PAUSE, IDI_PLAY, L"Play"};
// Shares its command with play_thumb, so an update with either one changes the same button and a
// click sends the same command.
const thumb_button pause_thumb = {ID_PLAY_PAUSE, IDI_PAUSE, L"Pause"};
const thumb_button next_thumb = {ID_NEXT, IDI_NEXT, L"Next"};

const thumb_button& play_pause_thumb(taskbar::play_icon icon)
{
    return icon == taskbar::play_icon::pause ? pause_thumb : play_thumb;
}

// Small icons: 16 pixels at 96 DPI, as large as the window's DPI makes them.
int icon_size(HWND window)
{
    return scaled_pixels(16, display_scale(window_dpi(window)));
}

THUMBBUTTON describe(const thumb_button& button, int size)
{
    THUMBBUTTON b = {};
    b.dwMask = THB_ICON | THB_TOOLTIP | THB_FLAGS;
    b.iId = button.command;
    // Shared icons stay loaded with the module; nothing to destroy.
    b.hIcon = static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(button.icon), IMAGE_ICON, size, size, LR_SHARED));
    // The zeroed structure supplies the terminator, since at most one character fewer than the
    // buffer holds is copied.
    wcsncpy(b.szTip, button.tip, ARRAYSIZE(b.szTip) - 1);
    b.dwFlags = THBF_ENABLED;
    return b;
}

TBPFLAG progress_flag(taskbar::progress state)
{
    switch (state) {
    case taskbar::progress::normal: return TBPF_NORMAL;
    case taskbar::progress::paused: return TBPF_PAUSED;
    default: return TBPF_NOPROGRESS;
    }
}

} // namespace

ITaskbarList3Ptr make_taskbar_list()
{
    ITaskbarList3Ptr list;
    utility::com_check(list.CreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER));
    // HrInit has to succeed before the object's other methods may be used.
    utility::com_check(list->HrInit());
    return list;
}

taskbar_button::taskbar_button(maker m) : make(std::move(m)), created(::RegisterWindowMessageW(L"TaskbarButtonCreated"))
{
}

bool taskbar_button::button_created(HWND window, player_state state)
{
    try {
        list = make();
    } catch (const _com_error& e) {
        give_up(button_created_signature, e.Error());
        return false;
    }
    // A maker may return an empty pointer without raising; calling through it below would raise an
    // error outside the try.
    if (!list) {
        give_up(button_created_signature, E_NOINTERFACE);
        return false;
    }
    // A new button shows no progress; a restarted shell's too.
    shown = {taskbar::progress::none, taskbar::icon_for(state), 0};
    const int size = icon_size(window);
    THUMBBUTTON buttons[] = {describe(previous_thumb, size), describe(play_pause_thumb(shown.icon), size),
                             describe(next_thumb, size)};
    HRESULT added = list->ThumbBarAddButtons(window, ARRAYSIZE(buttons), buttons);
    // A button made again without the shell restarting (the window was
    // hidden and shown) keeps its toolbar, which can only be added once.
    if (FAILED(added)) added = list->ThumbBarUpdateButtons(window, ARRAYSIZE(buttons), buttons);
    if (FAILED(added)) {
        give_up(button_created_signature, added);
        return false;
    }
    return true;
}

void taskbar_button::follow(HWND window, player_state state, float percent, std::uint64_t now)
{
    if (!list) return;
    const taskbar::update calls = taskbar::next_update(shown, state, percent, now - value_time);
    try {
        if (calls.state) utility::com_check(list->SetProgressState(window, progress_flag(*calls.state)));
        if (calls.value) {
            utility::com_check(list->SetProgressValue(window, *calls.value, taskbar::progress_total));
            // Moved on only after a successful send, so the interval counts from the last value
            // the shell accepted.
            value_time = now;
        }
        if (calls.icon) {
            THUMBBUTTON button = describe(play_pause_thumb(*calls.icon), icon_size(window));
            // One button is enough: the shell matches it by iId and leaves the other two alone.
            utility::com_check(list->ThumbBarUpdateButtons(window, 1, &button));
        }
        // Reached only when every call succeeded; after a failure the old record stays until
        // button_created replaces it.
        shown = taskbar::after(shown, calls);
    } catch (const _com_error& e) {
        give_up(follow_signature, e.Error());
    }
}

void taskbar_button::give_up(const char* signature, HRESULT hr)
{
    list = nullptr;
    if (failure_traced) return;
    failure_traced = true;
    utility::trace_com_error(signature, _com_error(hr));
}
