// The ways of opening a medium: the file dialogue, the Open URL dialogue,
// and what every one of them ends in.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "resource.h"
#include "shell/chosen_files.h"
#include "shell/local_files.h"
#include "shell/media_list.h"
#include "shell/open_url_dialogue.h"
#include "utility/debug_stream.h"

#include <cderr.h>
#include <commdlg.h>

#include <vector>

namespace {

const wchar_t file_filter[] =
    L"Video Files (.asf, .avi, .mpg, .mpeg, .vob, .qt, .wmv, .mp4)\0*.ASF;*.AVI;*.MPG;*.MPEG;*.VOB;*.QT;*.WMV;*.MP4\0"
    L"All Files (*.*)\0*.*\0";

const DWORD file_buffer_length = 65535;

} // namespace

std::vector<std::wstring> player_window::ask_for_files()
{
    static_assert(sizeof(void*) != 8 || sizeof(OPENFILENAMEW) == 152, "the full 64-bit OPENFILENAMEW");
    std::vector<wchar_t> file(file_buffer_length, L'\0');
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = handle;
    request.lpstrFilter = file_filter;
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = file_buffer_length;
    request.lpstrTitle = L"Select a video file to play...";
    request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    request.lpstrDefExt = L"AVI";
    if (::GetOpenFileNameW(&request) != TRUE) {
        // The buffer holds 65535 characters: some thousands of names.
        if (::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            utility::wdout << L"The files chosen do not fit the file dialogue's buffer of " << file_buffer_length
                           << L" characters" << std::endl;
        return {};
    }
    return chosen_files(file.data(), file.size());
}

player_window::media_choice player_window::ask_for_url()
{
    open_url_dialogue dialog(open_url_dialogue_class);
    const INT_PTR result = dialog.run_modal(IDD_LOAD_URL, handle);
    if (result == open_url_cancelled) return {{}, true};
    if (result == open_url_accepted && dialog.url.empty()) return {{}, true};
    if (result == open_url_accepted) return {{dialog.url}, true};
    // Browse..., or a dialog that could not be created.
    return {ask_for_files(), false};
}

void player_window::open_choice(const media_choice& choice)
{
    if (choice.typed) open_media_list(choice.names);
    else open_items(choice.names);
}

void player_window::open_media(const std::wstring& path) { open_media_list({path}); }

void player_window::open_items(const std::vector<std::wstring>& items)
{
    if (items.empty()) return;
    if (player->offer_subtitles(items)) return;
    // Lists and folders are read here, before anything is unloaded: what
    // cannot be read leaves the medium playing now as it is.
    local_files disk;
    const media_list::result expanded = media_list::expand(items, disk);
    for (const std::wstring& note : expanded.notes) utility::wdout << note << std::endl;
    if (expanded.entries.empty()) {
        utility::wdout << L"Nothing to open in " << items.front() << std::endl;
        return;
    }
    open_media_list(expanded.entries);
}

void player_window::open_media_list(const std::vector<std::wstring>& media)
{
    if (media.empty()) return;
    // Only the first entry's last component shows as the window text, at
    // once even when a load must end first; the playlist gets the paths as
    // they are.
    show_medium_name(media.front());
    player->replace_media([this, media] {
        // A load that had to end first may have named its own medium meanwhile.
        show_medium_name(media.front());
        // Once the sends have returned, nothing queued reads the list any
        // more: it can change here without racing a load on the message thread.
        player->unload_all();
        for (const std::wstring& medium : media) player->add_file(medium);
        player->post_event(player_event::load);
        player->post_event(player_event::play);
    });
}
