/*
 * Checks how a menu item's text becomes a plain name: menu_item_name strips the text given to it,
 * and command_name finds an item by its id in a real menu and gives its name in the same plain
 * form.
 */
#include "shell/menu_names.h"

#include "resource.h"

#include <gtest/gtest.h>

namespace {

TEST(menu_item_name, drops_the_mnemonic_and_the_accelerator)
{
    // A single & is dropped, a double one leaves one &, and the name ends at the tab.
    const struct {
        const wchar_t* item;
        const wchar_t* name;
    } cases[] = {
        {L"Repeat &Track", L"Repeat Track"},
        {L"&Normal", L"Normal"},
        {L"&50%\tAlt+1", L"50%"},
        {L"2.40:1\tShift+6", L"2.40:1"},
        {L"&No Letterboxing\tCtrl+1", L"No Letterboxing"},
        {L"Fish && Chips", L"Fish & Chips"},
        {L"&&Co", L"&Co"},
        {L"end &", L"end "},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.name), menu_item_name(c.item)) << c.item;
}

TEST(command_name, reads_the_players_own_menu)
{
    // Loaded from the test program's own resources, so the menu has to be linked into it.
    HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_CONTEXT_MENU));
    ASSERT_NE(nullptr, menu);
    // The last row's id is not in the menu and gives an empty name.
    const struct {
        int id;
        const wchar_t* name;
    } cases[] = {
        {ID_MODE_REPEAT_TRACK, L"Repeat Track"}, {ID_MODE_SHUFFLE, L"Shuffle"},
        {ID_ZOOM_200, L"200%"},                  {ID_ZOOM_FREE, L"Free"},
        {ID_ASPECT_ORIGINAL, L"Original AR"},    {ID_ASPECT_16_9, L"16:9"},
        {ID_LETTERBOX_NONE, L"No Letterboxing"}, {ID_LETTERBOX_1_85, L"1.85:1 Original"},
        {0x7ffe, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.name), command_name(menu, c.id)) << c.id;
    ::DestroyMenu(menu);
}

} // namespace
