// What each command id does: from the context menu, the accelerators and
// the on-screen controls.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "shell/menu_names.h"
#include "resource.h"
#include "utility/com_error.h"

void player_window::onCommand(HWND hwnd, int id, HWND control, unsigned int code)
{
    try {
        switch (id) {
        case IDM_EXIT: ::DestroyWindow(hwnd); return;
        case ID_PLAY_PAUSE: player->post_event(player_event::pause); return;
        case ID_STOP: player->post_event(player_event::stop); return;
        case ID_CLOSE_FILE:
            // At once, and again once a load that had to end first has named its medium.
            ::SetWindowTextW(hwnd, title.c_str());
            player->replace_media([this, hwnd] {
                ::SetWindowTextW(hwnd, title.c_str());
                player->unload_all(tolvik::unload_sends::always);
            });
            return;
        case ID_OPEN_FILE: open_items(ask_for_files()); return;
        case ID_PLAY: player->post_event(player_event::play); return;
        case ID_OPEN_URL: open_choice(ask_for_url()); return;
        case ID_NEXT: player->post_event(player_event::next); return;
        case ID_PREVIOUS: player->post_event(player_event::previous); return;
        default: break;
        }

        // The mode and size presets' notice is the item's name in the menu.
        if (id >= ID_MODE_NORMAL && id <= ID_MODE_SHUFFLE) {
            player->play_mode = id;
            player->show_notice(command_name(context_menu, id));
            return;
        }
        if (id >= ID_ZOOM_50 && id <= ID_ZOOM_FREE) {
            player->set_zoom_mode(id);
            player->show_notice(command_name(context_menu, id));
            return;
        }
        if (id >= ID_ASPECT_ORIGINAL && id <= ID_ASPECT_2_40) {
            player->set_aspect_mode(id);
            player->show_notice(command_name(context_menu, id));
            return;
        }
        if (id >= ID_LETTERBOX_NONE && id <= ID_LETTERBOX_2_40) {
            player->set_letterbox_mode(id);
            player->show_notice(command_name(context_menu, id));
            return;
        }
        // Ids below the first filter's wrap to huge indices and show nothing.
        if (id >= 1024 && show_filter_properties(static_cast<unsigned int>(id - first_filter_command))) return;
        ::DefWindowProcW(hwnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
    } catch (_com_error& e) {
        utility::trace_com_error("void __cdecl player_window::onCommand(struct HWND__ *,int,struct HWND__ *,unsigned int)",
                                 e);
    }
}
