// A folder of the test's own in the temporary directory, removed with the
// files written into it.
#pragma once

#include "utility/owned_handle.h"
#include "utility/platform.h"

#include <string>
#include <vector>

namespace test_support {

class scratch_folder {
public:
    // `prefix` and the process id name it.
    explicit scratch_folder(const std::wstring& prefix)
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + prefix + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    ~scratch_folder()
    {
        for (const std::wstring& f : files) ::DeleteFileW(f.c_str());
        ::RemoveDirectoryW(path.c_str());
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    // Writes the bytes as the folder's file of that name; returns its path.
    std::wstring write(const std::wstring& name, const std::string& bytes)
    {
        const std::wstring file = path + L"\\" + name;
        utility::owned_handle h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        files.push_back(file);
        return file;
    }
    // Copies a file into the folder under that name; returns its path.
    std::wstring copy(const std::wstring& from, const std::wstring& name)
    {
        const std::wstring file = path + L"\\" + name;
        ::CopyFileW(from.c_str(), file.c_str(), FALSE);
        files.push_back(file);
        return file;
    }

    std::wstring path;
    std::vector<std::wstring> files;
};

} // namespace test_support
