// Starts what the shell starts for "Open with": the command stored under
// HKLM\Software\Classes\<KEY>\shell\open\command, with the path put for
// "%1". Prints the command line and the started program's image, waits for
// it and ends with its exit code.
//
//   open_with.exe Applications\tolvik.exe "Z:\clips\a clip.avi"
#include "utility/owned_handle.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void print(const std::wstring& text)
{
    // UTF-8, so that the scenario's log shows the names as they are.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], length, nullptr, nullptr);
    std::printf("%s\n", bytes.c_str());
    std::fflush(stdout);
}

} // namespace

int wmain(int count, wchar_t** arguments)
{
    if (count != 3) {
        print(L"usage: open_with KEY PATH");
        return 2;
    }
    const std::wstring key = std::wstring(L"Software\\Classes\\") + arguments[1] + L"\\shell\\open\\command";
    DWORD bytes = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        print(L"no command under HKLM\\" + key);
        return 3;
    }
    std::wstring command(bytes / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, &command[0], &bytes) !=
        ERROR_SUCCESS)
        return 3;
    command.resize(command.find(L'\0'));
    const std::wstring placeholder = L"%1";
    const std::wstring::size_type at = command.find(placeholder);
    if (at == std::wstring::npos) {
        print(L"no %1 in " + command);
        return 3;
    }
    command.replace(at, placeholder.size(), arguments[2]);
    print(L"command: " + command);

    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        print(L"CreateProcess failed: " + std::to_wstring(::GetLastError()));
        return 4;
    }
    const utility::owned_handle thread(process.hThread);
    const utility::owned_handle program(process.hProcess);
    wchar_t image[32768] = {};
    DWORD length = 32768;
    if (::QueryFullProcessImageNameW(program, 0, image, &length)) print(std::wstring(L"image: ") + image);
    ::WaitForSingleObject(program, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(program, &code);
    return static_cast<int>(code);
}
