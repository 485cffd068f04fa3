// The test programs' entry point: GoogleTest's own, except that the process
// ends as soon as the results are out. Under Wine a test process that had
// printed its results now and then hung in its exit, while the platform's
// libraries were let go, until ctest's time-out.
//
// An unhandled exception on any thread prints its code and the frames it
// unwinds through (module and offset) and ends the process with its code:
// under Wine it would otherwise wait for a debugger until the time-out,
// and show only an address.
#include "utility/call_within.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace {

void print_frame(int number, DWORD64 address)
{
    HMODULE module = nullptr;
    char path[MAX_PATH] = "?";
    if (address != 0 && ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<const char*>(address), &module))
        ::GetModuleFileNameA(module, path, MAX_PATH);
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/') name = c + 1;
    std::fprintf(stderr, "  %2d %016llx %s+0x%llx\n", number, static_cast<unsigned long long>(address), name,
                 static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
}

LONG WINAPI report_unhandled(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    std::fprintf(stderr, "unhandled exception %08lx on thread %04lx", record.ExceptionCode, ::GetCurrentThreadId());
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2)
        std::fprintf(stderr, " (%s at %016llx)", record.ExceptionInformation[0] == 8   ? "execute"
                                                 : record.ExceptionInformation[0] == 1 ? "write"
                                                                                      : "read",
                     static_cast<unsigned long long>(record.ExceptionInformation[1]));
    std::fprintf(stderr, ":\n");
    CONTEXT context = *pointers->ContextRecord;
    for (int frame = 0; frame < 40; ++frame) {
        // A call through a null pointer faults at 0; its caller is on top of the stack.
        if (context.Rip == 0 && frame != 0) break;
        print_frame(frame, context.Rip);
        DWORD64 image = 0;
        PRUNTIME_FUNCTION function =
            context.Rip != 0 ? ::RtlLookupFunctionEntry(context.Rip, &image, nullptr) : nullptr;
        if (function == nullptr) {
            // A leaf function, or code without unwind data: the return address is on top.
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
        } else {
            void* handler_data = nullptr;
            DWORD64 frame_base = 0;
            ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, image, context.Rip, function, &context, &handler_data, &frame_base,
                               nullptr);
        }
    }
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), record.ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv)
{
    ::SetUnhandledExceptionFilter(report_unhandled);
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
