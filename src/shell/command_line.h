// Media named on the command line ("tolvik.exe movie.mp4", "Open with", a
// file association). Each argument is opened as the same text typed into
// Open URL would be, except that a relative path is made absolute against the
// working directory, so that the playlist and the caption name the file.
#pragma once

#include <string>
#include <vector>

namespace command_line {

// Whether the text names a URL: a scheme (a letter, then letters, digits,
// "+", "-" or "."), then "://".
bool is_url(const std::wstring& text);

// The text as the playlist gets it: URLs, "\\?\" paths and texts of blanks
// alone stay as they are; any other path is made absolute with the given
// function, which returns an empty string when it cannot.
template <class FullPath>
std::wstring medium_text(const std::wstring& text, FullPath full_path);

// The media of the command line in order: every argument after the program
// name but empty ones (as an empty Open URL field opens nothing).
std::vector<std::wstring> media(int count, const wchar_t* const* arguments);

// GetFullPathNameW for a path of any length.
std::wstring full_path(const std::wstring& path);

} // namespace command_line

template <class FullPath>
std::wstring command_line::medium_text(const std::wstring& text, FullPath full_path)
{
    if (is_url(text) || text.rfind(L"\\\\?\\", 0) == 0) return text;
    if (text.find_first_not_of(L' ') == std::wstring::npos) return text;
    const std::wstring resolved = full_path(text);
    return resolved.empty() ? text : resolved;
}
