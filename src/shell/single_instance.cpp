#include "shell/single_instance.h"

#include "player/tolvik.h"
#include "shell/player_window.h"
#include "shell/shell_messages.h"

#include <algorithm>

const wchar_t single_instance::mutex_name[] = L"Local\\tolvik.player";

namespace {

// What one attempt to reach the running window may take; a window that
// does not answer in it is tried again until the wait ends, and then this
// process plays the media itself.
const UINT send_time_limit = 5000;
// How often the wait for the running window looks again.
const DWORD poll_interval = 50;

} // namespace

std::wstring single_instance::encode(const std::vector<std::wstring>& media)
{
    std::wstring block;
    for (const std::wstring& name : media) {
        block += name;
        block += L'\0';
    }
    return block;
}

bool single_instance::decode(const void* data, size_t bytes, std::vector<std::wstring>& media)
{
    media.clear();
    if (data == nullptr || bytes == 0 || bytes % sizeof(wchar_t) != 0) return false;
    const wchar_t* text = static_cast<const wchar_t*>(data);
    const size_t length = bytes / sizeof(wchar_t);
    if (text[length - 1] != L'\0') return false;
    std::vector<std::wstring> names;
    for (const wchar_t* start = text; start != text + length;) {
        const wchar_t* end = std::find(start, text + length, L'\0');
        if (end == start) return false;
        names.emplace_back(start, end);
        start = end + 1;
    }
    media.swap(names);
    return true;
}

bool single_instance::received_media(const COPYDATASTRUCT* data, std::vector<std::wstring>& media)
{
    media.clear();
    if (data == nullptr || data->dwData != media_tag) return false;
    return decode(data->lpData, data->cbData, media);
}

single_instance::claim::claim(const wchar_t* name)
    : handle(::CreateMutexW(nullptr, TRUE, name)), made_it(handle.get() != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS)
{
}

bool single_instance::hand_over(const claim& running, const wchar_t* window_class, const std::vector<std::wstring>& media,
                                DWORD wait_ms)
{
    if (running.mutex() == nullptr || running.first()) return false;
    const std::wstring block = encode(media);
    COPYDATASTRUCT data;
    data.dwData = media_tag;
    data.cbData = static_cast<DWORD>(block.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(block.data());
    const ULONGLONG until = ::GetTickCount64() + wait_ms;
    for (;;) {
        // The running player is starting (no window yet) or closing (its
        // window gone or refusing): it holds the mutex until it ends.
        if (HWND target = ::FindWindowW(window_class, nullptr)) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(target, &process);
            // This process was started by the user: it may let the running
            // one come to the front.
            ::AllowSetForegroundWindow(process);
            DWORD_PTR taken = FALSE;
            if (::SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                      SMTO_ABORTIFHUNG | SMTO_BLOCK, send_time_limit, &taken) != 0 &&
                taken == TRUE)
                return true;
        }
        const DWORD waited = ::WaitForSingleObject(running.mutex(), poll_interval);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return false;
        if (::GetTickCount64() >= until) return false;
    }
}

LRESULT player_window::onCopyData(HWND hwnd, const COPYDATASTRUCT* data)
{
    std::vector<std::wstring> media;
    if (!single_instance::received_media(data, media)) return FALSE;
    // Opened after the sender has its answer, as the command line's media
    // are: replacing what start-up had still to open, and waiting for the
    // device when there is none yet.
    startup_media.swap(media);
    if (player->has_device()) ::PostMessageW(hwnd, msg_open_startup_media, 0, 0);
    if (::IsIconic(hwnd)) ::ShowWindow(hwnd, SW_RESTORE);
    ::SetForegroundWindow(hwnd);
    return TRUE;
}
