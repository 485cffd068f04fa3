/*
 * Measures and fetches a menu item's text, then strips it in one pass over the characters.
 */
#include "shell/menu_names.h"

#include <vector>

std::wstring menu_item_name(const std::wstring& item_text)
{
    // Without a tab, find gives npos and the whole text stays.
    const std::wstring label = item_text.substr(0, item_text.find(L'\t'));
    std::wstring name;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == L'&') {
            // "R&&B" gives "R&B"; a single "&" at the end is dropped.
            if (i + 1 < label.size() && label[i + 1] == L'&') name += L'&';
            ++i;
            if (i < label.size() && label[i] != L'&') name += label[i];
            continue;
        }
        name += label[i];
    }
    return name;
}

std::wstring command_name(HMENU menu, int id)
{
    // A null buffer asks for the length, which excludes the terminating null.
    const int length = ::GetMenuStringW(menu, static_cast<UINT>(id), nullptr, 0, MF_BYCOMMAND);
    if (length <= 0) return std::wstring();
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    ::GetMenuStringW(menu, static_cast<UINT>(id), text.data(), length + 1, MF_BYCOMMAND);
    return menu_item_name(text.data());
}
