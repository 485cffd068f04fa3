// Small helpers for tests that run programs as processes of their own:
// a private scratch directory, a child with its own environment and its
// output in files, and the paths of the programs built with the tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_utility {

// A build path as CMake gives it; under Wine a Unix path is reached
// through the Z: drive.
inline std::wstring program_path(const char* build_path)
{
    std::wstring path(build_path, build_path + std::char_traits<char>::length(build_path));
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (!path.empty() && path[0] == L'\\') path = L"Z:" + path;
    return path;
}

inline std::string narrow(const std::wstring& text)
{
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

inline std::string read_file(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool file_exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names of the files in a directory.
inline std::vector<std::wstring> file_names(const std::wstring& directory)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory under this process's temporary directory, removed with
// everything in it (one level of subdirectories) at the end of the test.
class scratch_directory {
public:
    scratch_directory()
    {
        static LONG counter = 0;
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        std::wostringstream name;
        name << temp << L"tolvik-test-" << ::GetCurrentProcessId() << L"-" << ::InterlockedIncrement(&counter);
        path = name.str();
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    ~scratch_directory() { remove(path, 1); }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    std::wstring make_subdirectory(const std::wstring& name) const
    {
        const std::wstring sub = path + L"\\" + name;
        ::CreateDirectoryW(sub.c_str(), nullptr);
        return sub;
    }

    std::wstring path;

private:
    static void remove(const std::wstring& directory, int depth)
    {
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((directory + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = directory + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (depth > 0) remove(full, depth - 1);
                } else {
                    ::DeleteFileW(full.c_str());
                }
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(directory.c_str());
    }
};

// Under Wine (the platform's own loader answers to a Wine-only export).
inline bool running_under_wine()
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Every child joins this job, which ends them all when this process ends,
// however it ends (a test killed at its time-out leaves nothing behind).
inline HANDLE children_job()
{
    static const HANDLE job = [] {
        HANDLE created = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (created != nullptr)
            ::SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        return created;
    }();
    return job;
}

struct child_options {
    // Variables set (or replaced) in the child's copy of this environment.
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    std::wstring stdout_path;  // the child's standard output, if given
    std::wstring stderr_path;  // the child's standard error, if given
    bool suspended = false;    // created suspended; resume() starts it
};

// A child process, ended when the object goes if it still runs.
class child_process {
public:
    child_process(const std::wstring& command_line, const child_options& options = child_options())
    {
        std::vector<wchar_t> environment = environment_block(options.environment);
        std::vector<wchar_t> command(command_line.begin(), command_line.end());
        command.push_back(L'\0');

        SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
        HANDLE out = open_output(options.stdout_path, inheritable);
        HANDLE err = open_output(options.stderr_path, inheritable);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = out != nullptr ? out : ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = err != nullptr ? err : ::GetStdHandle(STD_ERROR_HANDLE);
        const DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED;
        PROCESS_INFORMATION information = {};
        created = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, environment.data(), nullptr,
                                   &startup, &information) != FALSE;
        if (out != nullptr) ::CloseHandle(out);
        if (err != nullptr) ::CloseHandle(err);
        EXPECT_TRUE(created) << "CreateProcessW failed with " << ::GetLastError() << " for " << narrow(command_line);
        if (!created) return;
        process = information.hProcess;
        thread = information.hThread;
        process_id = information.dwProcessId;
        EXPECT_TRUE(::AssignProcessToJobObject(children_job(), process)) << ::GetLastError();
        if (!options.suspended) resume();
    }

    ~child_process()
    {
        if (process != nullptr) {
            if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(process, 0xDEAD);
                ::WaitForSingleObject(process, 10000);
            }
            ::CloseHandle(process);
        }
        if (thread != nullptr) ::CloseHandle(thread);
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    void resume() const { ::ResumeThread(thread); }

    // true once the process has ended.
    bool wait(DWORD milliseconds) const { return process != nullptr && ::WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0; }

    DWORD exit_code() const
    {
        DWORD code = STILL_ACTIVE;
        if (process != nullptr) ::GetExitCodeProcess(process, &code);
        return code;
    }

    // Ends the process and waits until it is gone (its files are closed).
    void terminate() const
    {
        if (process == nullptr) return;
        ::TerminateProcess(process, 0xDEAD);
        ::WaitForSingleObject(process, 10000);
    }

    bool created = false;
    HANDLE process = nullptr;
    HANDLE thread = nullptr;
    DWORD process_id = 0;

private:
    static HANDLE open_output(const std::wstring& path, SECURITY_ATTRIBUTES& inheritable)
    {
        if (path.empty()) return nullptr;
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file == INVALID_HANDLE_VALUE ? nullptr : file;
    }

    static bool same_name(const std::wstring& entry, const std::wstring& name)
    {
        if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (std::towupper(entry[i]) != std::towupper(name[i])) return false;
        return true;
    }

    static std::vector<wchar_t> environment_block(const std::vector<std::pair<std::wstring, std::wstring>>& changes)
    {
        std::vector<std::wstring> entries;
        wchar_t* current = ::GetEnvironmentStringsW();
        for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) entries.push_back(entry);
        ::FreeEnvironmentStringsW(current);
        for (const auto& change : changes) {
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [&](const std::wstring& e) { return same_name(e, change.first); }),
                          entries.end());
            entries.push_back(change.first + L"=" + change.second);
        }
        std::vector<wchar_t> block;
        for (const std::wstring& entry : entries) {
            block.insert(block.end(), entry.begin(), entry.end());
            block.push_back(L'\0');
        }
        block.push_back(L'\0');
        return block;
    }
};

// Waits until the file's text holds `needle`; false when the time runs out
// or the process that writes it has ended without writing it.
inline bool wait_for_text(const std::wstring& path, const std::string& needle, DWORD milliseconds,
                          const child_process* writer = nullptr)
{
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (;;) {
        const bool ended = writer != nullptr && writer->wait(0);
        if (read_file(path).find(needle) != std::string::npos) return true;
        if (ended || ::GetTickCount64() > deadline) return false;
        ::Sleep(20);
    }
}

} // namespace test_utility
