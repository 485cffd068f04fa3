/*
 * Splits a file dialogue's buffer at its nulls and joins the folder in front to the names after
 * it.
 */
#include "shell/chosen_files.h"

#include "utility/path_text.h"

namespace {

bool is_absolute(const std::wstring& name)
{
    if (name.size() >= 2 && (name[0] == L'\\' || name[0] == L'/')) return true;  // UNC or rooted
    // A drive letter without a slash, as in "C:a.mp4", does not count as absolute.
    return name.size() >= 3 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/');
}

} // namespace

std::vector<std::wstring> chosen_files(const wchar_t* buffer, std::size_t size)
{
    std::vector<std::wstring> texts;
    std::size_t at = 0;
    while (at < size && buffer[at] != L'\0') {
        std::size_t end = at;
        while (end < size && buffer[end] != L'\0') ++end;
        texts.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    // One text is already a full path; none means an empty buffer.
    if (texts.size() <= 1) return texts;

    const std::wstring folder = texts.front();
    std::vector<std::wstring> paths;
    for (std::size_t i = 1; i < texts.size(); ++i)
        paths.push_back(is_absolute(texts[i]) ? texts[i] : utility::in_folder(folder, texts[i]));
    return paths;
}
