// A menu with one owner, destroyed when the owner goes (with the submenus its
// items hold). It converts to the plain handle for the platform's calls.
#pragma once

#include "utility/platform.h"

namespace utility {

class owned_menu {
public:
    explicit owned_menu(HMENU m) noexcept : menu(m) {}
    ~owned_menu()
    {
        place_in(nullptr, 0);
        if (menu != nullptr) ::DestroyMenu(menu);
    }
    owned_menu(const owned_menu&) = delete;
    owned_menu& operator=(const owned_menu&) = delete;

    operator HMENU() const noexcept { return menu; }

    // Makes it the submenu of the item at `position` of `parent` (a null
    // parent: of none), taking it out of the item that held it. It leaves
    // that item before it goes: the parent must outlive it.
    void place_in(HMENU parent, UINT position) noexcept
    {
        MENUITEMINFOW item = {};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_SUBMENU;
        if (holder != nullptr) ::SetMenuItemInfoW(holder, held_at, TRUE, &item);
        holder = parent;
        held_at = position;
        item.hSubMenu = menu;
        if (holder != nullptr) ::SetMenuItemInfoW(holder, held_at, TRUE, &item);
    }

private:
    HMENU menu;
    HMENU holder = nullptr;
    UINT held_at = 0;
};

} // namespace utility
