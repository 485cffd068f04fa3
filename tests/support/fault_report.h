// For randomized tests: names the input that crashed or hung the code under
// test. While a fault_report lives, an access violation, an integer
// division by zero, a stack overflow or an abort (a failed assertion in a
// library) ends the process at once with a line
// "FAULT: <what>; input: <input>" on stderr, and so does an input that has
// not been replaced by the next one within the time limit. Without it a
// crash leaves only an address, and a hang only the test's time-out.
//
//   test_support::fault_report report;
//   report.input("seed %u iteration %d", seed, i);
//   code_under_test(...);
//
// One report at a time per process. Use it around the code under test only:
// code that probes memory and handles its own faults would trip it.
#pragma once

#include <chrono>
#include <cstddef>

namespace test_support {

class fault_report {
public:
    explicit fault_report(std::chrono::seconds limit = std::chrono::seconds(20));
    ~fault_report();
    fault_report(const fault_report&) = delete;
    fault_report& operator=(const fault_report&) = delete;

    // The input about to be tried, printf-style.
    void input(const char* format, ...);
    // The last text given to `input`.
    const char* text() const;
    // An access violation inside [begin, end) is reported as a read past a
    // block (a guard page following it).
    void guard(const void* begin, const void* end);
};

} // namespace test_support
