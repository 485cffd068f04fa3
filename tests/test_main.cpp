// The test programs' entry point: GoogleTest's own, except that the process
// ends as soon as the results are out. Under Wine a test process that had
// printed its results now and then hung in its exit, while the platform's
// libraries were let go, until ctest's time-out.
#include "utility/call_within.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A call given up still waits inside the platform: Wine may fault as
    // this process ends, and the test command reads this line to know why.
    const int running = utility::calls_still_running();
    if (running != 0) std::cout << running << " given-up calls still running; the process ends with " << result << std::endl;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
