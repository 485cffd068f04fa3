// A command's name as its menu item reads, for the notice of a change made
// with it ("Repeat &Track" -> "Repeat Track", "&50%\tAlt+1" -> "50%").
#pragma once

#include "utility/platform.h"

#include <string>

// The item's text without its accelerator (after a tab) and its mnemonic
// marks ("&&" is a plain "&").
std::wstring menu_item_name(const std::wstring& item_text);

// The name of the item with command `id` anywhere in `menu`; empty when the
// menu has no such item.
std::wstring command_name(HMENU menu, int id);
