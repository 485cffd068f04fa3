/*
 * Answers the media list's questions about files through Win32 calls. Failures become plain
 * results: a path without attributes is missing, an unsearchable folder is empty, and only read
 * reports an error code.
 */
#include "shell/local_files.h"

#include "shell/command_line.h"
#include "utility/owned_handle.h"
#include "utility/path_text.h"
#include "utility/platform.h"
#include "utility/scope_guard.h"

media_list::file_system::kind local_files::what_is(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? folder : file;
}

bool local_files::read(const std::wstring& path, std::size_t limit, std::string& bytes, unsigned long long& size,
                       unsigned long& error)
{
    bytes.clear();
    // Sharing for writing lets a file open that another program is still writing to, so its length
    // may change during the read.
    const HANDLE opened = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return false;
    }
    utility::owned_handle file(opened);
    LARGE_INTEGER length = {};
    if (!::GetFileSizeEx(file, &length)) {
        error = ::GetLastError();
        return false;
    }
    size = static_cast<unsigned long long>(length.QuadPart);
    // Comparing before the cast keeps a size beyond size_t from being truncated; the result never
    // exceeds limit.
    const std::size_t wanted = size < limit ? static_cast<std::size_t>(size) : limit;
    bytes.resize(wanted);
    std::size_t have = 0;
    while (have < wanted) {
        // At most 1 MiB per call, so the count fits a DWORD: 2.5 MiB is read as 1, 1 and 0.5 MiB.
        const DWORD chunk = static_cast<DWORD>(wanted - have < 1u << 20 ? wanted - have : 1u << 20);
        DWORD got = 0;
        if (!::ReadFile(file, &bytes[have], chunk, &got, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        if (got == 0) break;  // the file got shorter meanwhile
        have += got;
    }
    bytes.resize(have);
    // The caller takes size > bytes.size() for a cut by the limit. A file that shrank from 100
    // bytes to 60 must therefore report 60, or it would count as partly read.
    if (have < wanted) size = have;
    return true;
}

std::vector<std::wstring> local_files::files_in(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    const std::wstring pattern = utility::in_folder(folder, L"*");
    WIN32_FIND_DATAW found = {};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    utility::scope_guard close(::FindClose, search);
    do {
        // This test also drops the "." and ".." entries, which are directories.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    return names;
}

std::wstring local_files::full_path(const std::wstring& path)
{
    const std::wstring full = command_line::full_path(path);
    return full.empty() ? path : full;
}

unsigned int local_files::ansi_code_page() { return ::GetACP(); }
