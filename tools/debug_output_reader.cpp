// Prints the debugger output of running programs, one line at a time and
// each line flushed, so that scripts can follow a program's trace:
//
//   debug_output_reader [--pid N] [--exit-with-pid N] [--output FILE]
//
//   --pid N            only the output of process N
//   --exit-with-pid N  stop once process N has ended (its last lines kept)
//   --output FILE      write to FILE instead of standard output; the file is
//                      created once the reader listens, so its appearance
//                      tells a script that it may start the program
//
// Lines are written in UTF-8 with bare line feeds. The reader stops cleanly
// on Ctrl+C, Ctrl+Break and when its console closes. Only one reader can
// listen in a session; a second one waits until the first has finished.
#include "debug_output_channel.h"

#include "utility/scope_guard.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

HANDLE stop_event = nullptr;
HANDLE finished_event = nullptr;

BOOL WINAPI on_console_control(DWORD type)
{
    ::SetEvent(stop_event);
    // After these the process is ended as soon as the handler returns:
    // let the main loop close the output first.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(finished_event, 4000);
    return TRUE;
}

struct options {
    bool filter = false;
    DWORD pid = 0;
    bool exit_with = false;
    DWORD exit_pid = 0;
    std::wstring output;
};

bool parse_number(const wchar_t* text, DWORD& value)
{
    if (text == nullptr || *text == L'\0') return false;
    wchar_t* end = nullptr;
    const unsigned long long parsed = std::wcstoull(text, &end, 0);
    if (*end != L'\0' || parsed > 0xFFFFFFFFull) return false;
    value = static_cast<DWORD>(parsed);
    return true;
}

bool parse_options(int count, wchar_t** arguments, options& result)
{
    for (int i = 1; i < count; ++i) {
        const std::wstring name = arguments[i];
        const wchar_t* value = i + 1 < count ? arguments[i + 1] : nullptr;
        if (name == L"--pid") {
            if (!parse_number(value, result.pid)) return false;
            result.filter = true;
        } else if (name == L"--exit-with-pid") {
            if (!parse_number(value, result.exit_pid)) return false;
            result.exit_with = true;
        } else if (name == L"--output") {
            if (value == nullptr) return false;
            result.output = value;
        } else {
            return false;
        }
        ++i;
    }
    return true;
}

// ANSI text from the buffer as UTF-8.
std::string to_utf8(const std::string& text)
{
    if (text.empty()) return text;
    const int wide_size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(wide_size, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], wide_size);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, &result[0], size, nullptr, nullptr);
    return result;
}

class line_writer {
public:
    explicit line_writer(HANDLE file) : file(file) {}

    // One write per line: a reader of the file never sees half a line.
    bool write(const std::string& line)
    {
        const std::string text = line + '\n';
        if (file == nullptr) {
            if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return false;
            return std::fflush(stdout) == 0;
        }
        DWORD written = 0;
        return ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    }

private:
    HANDLE file;
};

int run(const options& chosen)
{
    std::vector<HANDLE> stops(1, stop_event);
    HANDLE watched = nullptr;
    if (chosen.exit_with) {
        watched = ::OpenProcess(SYNCHRONIZE, FALSE, chosen.exit_pid);
        if (watched == nullptr) {
            std::fprintf(stderr, "debug_output_reader: process %lu is not running\n",
                         static_cast<unsigned long>(chosen.exit_pid));
            return 1;
        }
        stops.push_back(watched);
    }
    utility::scope_guard close_watched([watched] {
        if (watched != nullptr) ::CloseHandle(watched);
    });

    tools::debug_output_channel channel;
    if (channel.open(std::vector<HANDLE>(1, stop_event), 0) != tools::debug_output_channel::wait_result::ready) {
        std::fprintf(stderr, "debug_output_reader: another reader is listening; waiting for it to finish\n");
        if (channel.open(stops, INFINITE) != tools::debug_output_channel::wait_result::ready) return 0;
    }

    HANDLE file = nullptr;
    if (!chosen.output.empty()) {
        file = ::CreateFileW(chosen.output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "debug_output_reader: cannot create %ls (error %lu)\n", chosen.output.c_str(),
                         ::GetLastError());
            return 1;
        }
    }
    utility::scope_guard close_file([file] {
        if (file != nullptr) ::CloseHandle(file);
    });
    std::fprintf(stderr, "debug_output_reader: listening\n");
    std::fflush(stderr);

    line_writer writer(file);
    tools::debug_output_message message;
    while (channel.receive(message, stops, INFINITE) == tools::debug_output_channel::wait_result::ready) {
        if (chosen.filter && message.process_id != chosen.pid) continue;
        for (const std::string& line : tools::split_debug_output(message.text)) {
            if (!writer.write(to_utf8(line))) return 1;  // the reading end went away
        }
    }
    return 0;
}

} // namespace

int wmain(int count, wchar_t** arguments)
{
    options chosen;
    if (!parse_options(count, arguments, chosen)) {
        std::fprintf(stderr, "usage: debug_output_reader [--pid N] [--exit-with-pid N] [--output FILE]\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);

    stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    finished_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stop_event == nullptr || finished_event == nullptr) return 1;
    ::SetConsoleCtrlHandler(&on_console_control, TRUE);

    int result = 1;
    try {
        result = run(chosen);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "debug_output_reader: %s\n", e.what());
    }
    std::fprintf(stderr, "debug_output_reader: stopped\n");
    std::fflush(stderr);
    ::SetEvent(finished_event);
    return result;
}
