// Paths and file names as text: joining a name to its folder, and comparing
// names the way the file system does, without case.
#pragma once

#include <string>

namespace utility {

// Whether the text starts (ends) with the part, each character compared
// through towlower.
bool starts_with_ignoring_case(const std::wstring& text, const std::wstring& head);
bool ends_with_ignoring_case(const std::wstring& text, const std::wstring& tail);
// Whether the two texts are the same but for case.
bool same_ignoring_case(const std::wstring& a, const std::wstring& b);

// The name in the folder: one backslash between them unless the folder ends
// in a separator ("\" or "/"); the name alone when there is no folder.
std::wstring in_folder(const std::wstring& folder, const std::wstring& name);

} // namespace utility
