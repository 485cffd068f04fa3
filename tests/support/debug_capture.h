// Captures what the current process writes to the debugger output, through
// the real OutputDebugStringA/W calls: a vectored exception handler sees the
// debug-print exceptions before the system's own handling continues.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

class debug_capture {
public:
    debug_capture();
    ~debug_capture();
    debug_capture(const debug_capture&) = delete;
    debug_capture& operator=(const debug_capture&) = delete;

    // Each call's text, in arrival order (wide text converted to UTF-8).
    std::vector<std::string> texts() const;
    // The texts split into lines without their line ends.
    std::vector<std::string> lines() const;
    bool contains_line(const std::string& line) const;
    // Waits until the line has arrived; false after the time-out.
    bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void clear();
};

// Index of the first line equal to `line` at or after `from`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& line, int from = 0);

} // namespace test_support
