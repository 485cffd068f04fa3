#include "utility/owned_menu.h"

#include <gtest/gtest.h>

namespace {

// A menu of two plain items, as the context menu's placeholder is one.
HMENU two_items()
{
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, 1, L"one");
    ::AppendMenuW(menu, MF_STRING, 2, L"two");
    return menu;
}

TEST(owned_menu, destroys_its_menu_when_it_goes)
{
    HMENU held = nullptr;
    {
        utility::owned_menu menu(::CreateMenu());
        held = menu;
        ASSERT_TRUE(::IsMenu(held));
    }
    EXPECT_FALSE(::IsMenu(held));
}

TEST(owned_menu, a_placed_submenu_is_in_one_item_at_most_and_leaves_it_before_it_goes)
{
    utility::owned_menu parent(two_items());
    HMENU held = nullptr;
    {
        utility::owned_menu submenu(::CreateMenu());
        held = submenu;
        submenu.place_in(parent, 0);
        EXPECT_EQ(held, ::GetSubMenu(parent, 0));
        submenu.place_in(parent, 1);
        EXPECT_EQ(nullptr, ::GetSubMenu(parent, 0)) << "taken out of the item it was in";
        EXPECT_EQ(held, ::GetSubMenu(parent, 1));
        submenu.place_in(nullptr, 0);
        EXPECT_EQ(nullptr, ::GetSubMenu(parent, 1));
        submenu.place_in(parent, 1);
    }
    // The parent is not left holding a destroyed menu, which it would
    // destroy a second time.
    EXPECT_FALSE(::IsMenu(held));
    EXPECT_TRUE(::IsMenu(parent));
    EXPECT_EQ(nullptr, ::GetSubMenu(parent, 1));
    EXPECT_EQ(2, ::GetMenuItemCount(parent));
}

} // namespace
