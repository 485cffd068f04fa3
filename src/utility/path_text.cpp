/*
 * Compares texts without case and joins a file name to its folder. The three comparisons share one
 * test per character and check the lengths before reading any.
 */
#include "utility/path_text.h"

#include <algorithm>
#include <cstddef>
#include <cwctype>

namespace utility {

namespace {

bool same_letter(wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }

} // namespace

bool starts_with_ignoring_case(const std::wstring& text, const std::wstring& head)
{
    return text.size() >= head.size() && std::equal(head.begin(), head.end(), text.begin(), same_letter);
}

bool ends_with_ignoring_case(const std::wstring& text, const std::wstring& tail)
{
    // The length test must come first: with a text shorter than the tail, the start of the
    // comparison would lie before the text's beginning.
    return text.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()), same_letter);
}

bool same_ignoring_case(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_letter);
}

std::wstring in_folder(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty()) return name;
    if (folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L'\\' + name;
}

} // namespace utility
