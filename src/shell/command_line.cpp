/*
 * Turns the program's arguments into the list of media to open. media passes each non-empty
 * argument through medium_text, which uses is_url to leave URLs alone and full_path to make other
 * paths absolute.
 */
#include "shell/command_line.h"

#include "utility/platform.h"


namespace {

bool is_scheme_character(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'+' ||
           c == L'-' || c == L'.';
}

} // namespace

bool command_line::is_url(const std::wstring& text)
{
    const std::wstring::size_type separator = text.find(L"://");
    // One letter before the colon is a drive ("C://x" is a path).
    if (separator == std::wstring::npos || separator < 2) return false;
    const wchar_t first = text[0];
    if (!((first >= L'a' && first <= L'z') || (first >= L'A' && first <= L'Z'))) return false;
    for (std::wstring::size_type i = 1; i < separator; ++i)
        if (!is_scheme_character(text[i])) return false;
    return true;
}

std::wstring command_line::full_path(const std::wstring& path)
{
    // The first call tells the length the result needs, terminator included.
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring result(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(path.c_str(), needed, &result[0], nullptr);
    // On success the count leaves out the terminator, so it is below needed. A larger value means
    // the path has grown since the first call, as when the working directory changed, and the
    // buffer does not hold it.
    if (written == 0 || written >= needed) return std::wstring();
    // Cuts off the terminator, which would otherwise count as part of the string.
    result.resize(written);
    return result;
}

std::vector<std::wstring> command_line::media(int count, const wchar_t* const* arguments)
{
    std::vector<std::wstring> result;
    for (int i = 1; i < count; ++i) {
        if (arguments[i] == nullptr || *arguments[i] == L'\0') continue;
        result.push_back(medium_text(arguments[i], full_path));
    }
    return result;
}
