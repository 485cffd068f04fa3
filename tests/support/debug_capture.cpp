/*
 * Records the process's debug output by catching the exceptions that OutputDebugString raises, on
 * whichever thread calls it. The handler appends each text to a list shared at file level under a
 * mutex, and the query methods work on copies of it. Because that list and the handler handle are
 * shared, only one debug_capture may live at a time.
 */
#include "support/debug_capture.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace test_support {
namespace {

const DWORD print_exception = 0x40010006;       // DBG_PRINTEXCEPTION_C
const DWORD wide_print_exception = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

std::mutex capture_mutex;
std::vector<std::string>* captured = nullptr;
void* handler = nullptr;
// Windows raises the wide code first and, when nobody handles it, repeats
// the text narrow; the repeat on the same thread is dropped.
thread_local bool expect_narrow_repeat = false;

// The first call only measures, the second converts. A length of 0 gives size 0 and an empty
// string.
std::string to_utf8(const wchar_t* text, size_t length)
{
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &result[0], size, nullptr, nullptr);
    return result;
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    // Both print codes carry a length and a text pointer in their first two parameters.
    if (record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    std::string text;
    if (record->ExceptionCode == wide_print_exception) {
        const wchar_t* wide = reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]);
        // The length includes the terminating null: "hello" arrives as 6 and gives 5. A length of
        // 0 must not wrap around.
        size_t length = record->ExceptionInformation[0] > 0 ? record->ExceptionInformation[0] - 1 : 0;
        text = to_utf8(wide, wcsnlen(wide, length));
        expect_narrow_repeat = true;
    } else if (record->ExceptionCode == print_exception) {
        if (expect_narrow_repeat) {
            expect_narrow_repeat = false;
            return EXCEPTION_CONTINUE_SEARCH;
        }
        const char* narrow = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        size_t length = record->ExceptionInformation[0] > 0 ? record->ExceptionInformation[0] - 1 : 0;
        text.assign(narrow, strnlen(narrow, length));
    } else {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    std::lock_guard<std::mutex> hold(capture_mutex);
    // Null when the destructor took the lock first while this call was already under way.
    if (captured != nullptr) captured->push_back(text);
    // The exception is only observed, so the system's own handling goes on as without a capture.
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

debug_capture::debug_capture()
{
    std::lock_guard<std::mutex> hold(capture_mutex);
    captured = new std::vector<std::string>;
    // A first argument of 1 puts this handler ahead of those already registered.
    handler = ::AddVectoredExceptionHandler(1, &on_exception);
}

debug_capture::~debug_capture()
{
    ::RemoveVectoredExceptionHandler(handler);
    std::lock_guard<std::mutex> hold(capture_mutex);
    delete captured;
    captured = nullptr;
}

std::vector<std::string> debug_capture::texts() const
{
    // Held while the copy is made, so the caller can walk the result while other threads keep
    // writing.
    std::lock_guard<std::mutex> hold(capture_mutex);
    return *captured;
}

std::vector<std::string> debug_capture::lines() const
{
    std::vector<std::string> result;
    for (const std::string& text : texts()) {
        size_t start = 0;
        // "a\r\n\nb" gives "a", "" and "b". A final line end adds no empty line, and text is not
        // joined across calls.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            result.push_back(line);
            start = end + 1;
        }
    }
    return result;
}

bool debug_capture::contains_line(const std::string& line) const { return find_line(lines(), line) >= 0; }

bool debug_capture::wait_for_line(const std::string& line, std::chrono::milliseconds timeout) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Looks before it checks the time, so a line that is already there is found even with a
    // time-out of zero.
    while (!contains_line(line)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void debug_capture::clear()
{
    std::lock_guard<std::mutex> hold(capture_mutex);
    captured->clear();
}

int find_line(const std::vector<std::string>& lines, const std::string& line, int from)
{
    // A negative start counts as 0; one past the end gives -1.
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
        if (lines[i] == line) return i;
    return -1;
}

} // namespace test_support
