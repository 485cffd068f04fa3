// The context menu: its item states follow the player each time it opens,
// and its "&Filters" submenu lists the filters of the current graph.
#include "shell/player_window.h"

#include "player/tolvik.h"
#include "resource.h"
#include "shell/window_geometry.h"
#include "utility/com_error.h"
#include "utility/scope_guard.h"

#include <olectl.h>

#include <cwchar>

namespace {

// Looks the pair up in the player's own transition table: an event is permitted when it leads to
// at least one state. Values outside the table are refused before they are used as indices.
bool permits(player_state state, player_event event)
{
    const int s = static_cast<int>(state);
    const int e = static_cast<int>(event);
    if (s < 0 || s >= player_state_count || e < 0 || e >= player_event_count) return false;
    return !transition_table[s][e].result_states.empty();
}

// A medium is loaded when the state lets the transport act on it.
bool loaded(player_state state)
{
    return permits(state, player_event::play) || permits(state, player_event::pause) ||
           permits(state, player_event::stop);
}

UINT enabled_if(bool condition)
{
    return condition ? MF_ENABLED : (MF_DISABLED | MF_GRAYED);
}

// Both ends are included, and the ids between them must be consecutive.
void enable_range(HMENU menu, int first, int last)
{
    for (int id = first; id <= last; ++id) ::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
}

std::wstring filter_name(IBaseFilter* filter)
{
    FILTER_INFO info = {};
    utility::com_check(filter->QueryFilterInfo(&info));
    // QueryFilterInfo hands out a counted reference to the graph. Taking it over without another
    // AddRef lets the pointer release it on return; otherwise each call would leak one.
    IFilterGraphPtr graph(info.pGraph, false);
    return std::wstring(info.achName, wcsnlen(info.achName, MAX_FILTER_NAME));
}

bool has_property_pages(IBaseFilter* filter)
{
    ISpecifyPropertyPagesPtr pages;
    return SUCCEEDED(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages))) && pages;
}

} // namespace

// The item states are set before the menu opens. The item chosen comes back to this window as a
// WM_COMMAND message.
void player_window::onContextMenu(HWND hwnd, WPARAM, int x, int y)
{
    HMENU popup = ::GetSubMenu(context_menu, 0);
    if (popup == nullptr) return;
    prepare_context_menu(popup);
    RECT bounds = {};
    POINT cursor = {};
    ::GetWindowRect(hwnd, &bounds);
    ::GetCursorPos(&cursor);
    const POINT at = context_menu_point(POINT{x, y}, bounds, cursor);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RECURSE, at.x, at.y, 0, hwnd, nullptr);
}

void player_window::prepare_context_menu(HMENU popup)
{
    // Submenus have no command id, so they are found by position: 2, 3 and 4 here and below must
    // match the order of items in the menu resource.
    HMENU play = ::GetSubMenu(popup, 2);
    HMENU mode = ::GetSubMenu(popup, 3);
    HMENU size = ::GetSubMenu(popup, 4);
    const player_state state = player->state;
    const bool is_loaded = loaded(state);

    ::EnableMenuItem(popup, ID_OPEN_FILE, MF_BYCOMMAND | MF_ENABLED);
    // The Open URL item stays greyed; Ctrl+U still opens the dialogue.
    ::EnableMenuItem(popup, ID_OPEN_URL, MF_BYCOMMAND | MF_GRAYED);

    ::EnableMenuItem(popup, 2, MF_BYPOSITION | enabled_if(is_loaded));
    ::EnableMenuItem(play, ID_PLAY, MF_BYCOMMAND | enabled_if(permits(state, player_event::play)));
    ::EnableMenuItem(play, ID_PLAY_PAUSE, MF_BYCOMMAND | enabled_if(permits(state, player_event::pause)));
    ::EnableMenuItem(play, ID_STOP, MF_BYCOMMAND | enabled_if(permits(state, player_event::stop)));

    ::EnableMenuItem(popup, ID_CLOSE_FILE, MF_BYCOMMAND | enabled_if(is_loaded));

    ::EnableMenuItem(popup, filters_position, MF_BYPOSITION | enabled_if(is_loaded));
    build_filters_menu(popup, filters_position);

    ::EnableMenuItem(popup, 3, MF_BYPOSITION | MF_ENABLED);
    // Stops short of shuffle, which is greyed next, though it stays in the radio range so that its
    // mark is set and cleared with the others.
    enable_range(mode, ID_MODE_NORMAL, ID_MODE_REPEAT_TRACK);
    ::EnableMenuItem(mode, ID_MODE_SHUFFLE, MF_BYCOMMAND | MF_GRAYED);
    ::CheckMenuRadioItem(mode, ID_MODE_NORMAL, ID_MODE_SHUFFLE, player->play_mode, MF_BYCOMMAND);

    ::EnableMenuItem(popup, 4, MF_BYPOSITION | MF_ENABLED);
    enable_range(size, ID_ZOOM_50, ID_ZOOM_FREE);
    ::CheckMenuRadioItem(size, ID_ZOOM_50, ID_ZOOM_FREE, player->zoom_mode, MF_BYCOMMAND);
    // Zoom, aspect and letterbox share one submenu but are separate radio groups, so each keeps a
    // mark of its own.
    enable_range(size, ID_ASPECT_ORIGINAL, ID_ASPECT_2_40);
    ::CheckMenuRadioItem(size, ID_ASPECT_ORIGINAL, ID_ASPECT_2_40, player->aspect_mode, MF_BYCOMMAND);
    enable_range(size, ID_LETTERBOX_NONE, ID_LETTERBOX_2_40);
    ::CheckMenuRadioItem(size, ID_LETTERBOX_NONE, ID_LETTERBOX_2_40, player->letterbox_mode, MF_BYCOMMAND);

    ::EnableMenuItem(popup, IDM_EXIT, MF_BYCOMMAND | MF_ENABLED);
}

// Fills the submenu afresh each time the context menu opens. An item's id is first_filter_command
// plus the filter's index in list_filters(); onCommand() subtracts it again and passes the index
// to show_filter_properties().
void player_window::build_filters_menu(HMENU popup, int position)
{
    // Removing an item moves the rest up, so position 0 is removed as many times as there were
    // items.
    for (int count = ::GetMenuItemCount(filters_menu); count > 0; --count) ::RemoveMenu(filters_menu, 0, MF_BYPOSITION);

    if (!loaded(player->state)) {
        filters_menu.place_in(nullptr, 0);
        return;
    }

    const std::vector<IBaseFilterPtr> filters = player->list_filters();
    for (size_t n = 0; n < filters.size(); ++n) {
        const std::wstring name = filter_name(filters[n]);
        // A filter without property pages is still listed, but greyed.
        const UINT state = has_property_pages(filters[n]) ? MF_ENABLED : (MF_DISABLED | MF_GRAYED);
        ::AppendMenuW(filters_menu, MF_STRING | state, first_filter_command + n, name.c_str());
    }
    filters_menu.place_in(popup, static_cast<UINT>(position));
}

// Returns false when there is nothing to show, and onCommand() then passes the command on to
// DefWindowProcW. COM failures past that point raise and are traced there.
bool player_window::show_filter_properties(unsigned int index)
{
    // The list is fetched again instead of kept from the menu, so the index is checked against the
    // filters of this moment. It names the same filter only while the graph's list is unchanged.
    const std::vector<IBaseFilterPtr> filters = player->list_filters();
    if (index >= filters.size()) return false;
    IBaseFilter* filter = filters[index];

    const std::wstring name = filter_name(filter);
    ISpecifyPropertyPagesPtr specify;
    if (FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) || !specify)
        return false;
    IUnknownPtr object;
    utility::com_check(filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&object)));

    CAUUID pages = {0, nullptr};
    // Set up before GetPages so that the array is freed on every way out, a raised error included.
    // Until it is filled the pointer is null, which CoTaskMemFree accepts.
    utility::scope_guard free_pages([&pages] { ::CoTaskMemFree(pages.pElems); });
    utility::com_check(specify->GetPages(&pages));

    IUnknown* objects[] = {object};
    // The frame is modal: the call returns when the user closes it, so the name, the object and
    // the page ids stay alive for as long as it needs them.
    utility::com_check(::OleCreatePropertyFrame(handle, 0, 0, name.c_str(), 1, objects, pages.cElems,
                                                pages.pElems, 0, 0, nullptr));
    return true;
}
