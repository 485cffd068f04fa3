// The window text names the medium: its last component. Opening sets it at
// once; when the playlist moves on to another entry, the message thread has
// the window follow it. Unloading forgets the entry, so that a notice still
// queued for it changes nothing.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "shell/shell_messages.h"
#include "utility/scoped_lock.h"

#include <shlwapi.h>

#include <algorithm>
#include <vector>

void player_window::show_medium_name(const std::wstring& path)
{
    std::vector<wchar_t> name(path.size() + 1, L'\0');
    std::copy(path.begin(), path.end(), name.begin());
    ::PathStripPathW(name.data());
    ::SetWindowTextW(handle, name.data());
}

void player_window::note_loading(const std::wstring& path)
{
    {
        utility::scoped_lock hold(name_lock);
        loading_name = path;
    }
    // Posted, not sent: the message thread holds the player's lock here.
    if (handle != nullptr) ::PostMessageW(handle, msg_show_loading_name, 0, 0);
}

void player_window::forget_loading_name()
{
    utility::scoped_lock hold(name_lock);
    loading_name.clear();
}

void player_window::onShowLoadingName()
{
    std::wstring path;
    {
        utility::scoped_lock hold(name_lock);
        path = loading_name;
    }
    if (!path.empty()) show_medium_name(path);
}
