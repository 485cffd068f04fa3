// Tells a test script what Wine's window manager state is, from inside Wine:
// which window is in the foreground, which one has the keyboard focus, and
// what a window's or control's text is. The end-to-end driver asks it before
// it gives keys, so that it never types into a window that cannot take them.
//
//   window_probe state            two lines, for the foreground window and
//                                 for the focus window of its thread:
//                                 "foreground\tHWND\tCLASS\tTEXT"
//                                 "focus\tHWND\tCLASS\tTEXT"
//   window_probe text HWND        the text of a window or control
//   window_probe clear HWND       empties an edit control or combo box
//   window_probe close HWND       posts WM_CLOSE to a window, as another
//                                 program asking it to close would
//
// HWND is hexadecimal ("0x" and all). A missing window prints 0 with an
// empty class and text. Texts are read with WM_GETTEXT, which reaches a
// control of another process (GetWindowTextW would not). Output is UTF-8
// with bare line feeds; a tab, carriage return or line feed inside a text is
// written as a blank so that each record stays on its line. The exit code is
// 0 on success, 2 on bad arguments, 3 when a window does not answer (or a
// message cannot be posted to it).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const UINT answer_timeout_ms = 2000;

void write_utf8(const std::wstring& text)
{
    const int wide_size = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_size, &bytes[0], size, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring handle_text(HWND window)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));
    return buffer;
}

bool parse_handle(const wchar_t* text, HWND& window)
{
    if (text == nullptr || *text == L'\0') return false;
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 16);
    if (*end != L'\0') return false;
    window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
    return true;
}

std::wstring class_of(HWND window)
{
    wchar_t name[256] = {};
    if (window == nullptr || ::GetClassNameW(window, name, 256) == 0) return std::wstring();
    return name;
}

// The text through WM_GETTEXT; false when the window did not answer in time.
bool text_of(HWND window, std::wstring& text)
{
    text.clear();
    if (window == nullptr) return true;
    DWORD_PTR length = 0;
    if (::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, answer_timeout_ms, &length) == 0)
        return false;
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (::SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                              SMTO_ABORTIFHUNG, answer_timeout_ms, &copied) == 0)
        return false;
    text.assign(buffer.data(), copied < buffer.size() ? static_cast<size_t>(copied) : buffer.size() - 1);
    return true;
}

std::wstring one_line(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
    return text;
}

bool write_record(const wchar_t* kind, HWND window)
{
    std::wstring text;
    const bool answered = text_of(window, text);
    write_utf8(std::wstring(kind) + L"\t" + handle_text(window) + L"\t" + one_line(class_of(window)) + L"\t" +
               one_line(text) + L"\n");
    return answered;
}

int usage()
{
    write_utf8(L"usage: window_probe state | text HWND | clear HWND | close HWND\n");
    return 2;
}

} // namespace

int wmain(int count, wchar_t** arguments)
{
    if (count < 2) return usage();
    const std::wstring command = arguments[1];

    if (command == L"state" && count == 2) {
        HWND foreground = ::GetForegroundWindow();
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        HWND focus = nullptr;
        if (foreground != nullptr &&
            ::GetGUIThreadInfo(::GetWindowThreadProcessId(foreground, nullptr), &info) != FALSE)
            focus = info.hwndFocus;
        const bool foreground_answered = write_record(L"foreground", foreground);
        const bool focus_answered = write_record(L"focus", focus);
        return foreground_answered && focus_answered ? 0 : 3;
    }

    HWND window = nullptr;
    if (count != 3 || !parse_handle(arguments[2], window)) return usage();
    if (command == L"text") {
        std::wstring text;
        if (!text_of(window, text)) return 3;
        write_utf8(one_line(text) + L"\n");
        return 0;
    }
    if (command == L"clear") {
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG,
                                     answer_timeout_ms, &result) != 0
                   ? 0
                   : 3;
    }
    if (command == L"close") return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 3;
    return usage();
}
