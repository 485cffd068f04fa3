/*
 * Starts real threads on a worker's member functions and compares exit codes, arguments and call
 * counts with what the worker recorded. Thread names are observed by a vectored exception handler
 * that notes the naming exception and passes it on. Each thread is waited for before its results
 * are read, so the worker's fields need no lock.
 */
#include "utility/thread_start.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Watches for the thread-naming exception the way a debugger would.
class thread_name_watch {
public:
    // A nonzero first argument puts this handler at the front of the list, and vectored handlers
    // run before frame-based ones, so it sees the exception even when the raising code handles it.
    thread_name_watch() { handler = ::AddVectoredExceptionHandler(1, &on_exception); }
    ~thread_name_watch() { ::RemoveVectoredExceptionHandler(handler); }
    static std::vector<std::string> names()
    {
        std::lock_guard<std::mutex> hold(mutex());
        return seen();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    // Static because the system calls on_exception without an object pointer. The names therefore
    // belong to the process and not to one watch.
    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> s;
        return s;
    }
    static LONG CALLBACK on_exception(EXCEPTION_POINTERS* p)
    {
        const EXCEPTION_RECORD* r = p->ExceptionRecord;
        if (r->ExceptionCode == 0x406D1388 && r->NumberParameters == 3) {
            const char* name = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
            DWORD type = static_cast<DWORD>(r->ExceptionInformation[0]);
            DWORD id = static_cast<DWORD>(r->ExceptionInformation[2]);
            std::lock_guard<std::mutex> hold(mutex());
            // push_back copies the text into a std::string, so the list does not depend on the
            // raiser's buffer.
            if (type == 0x1000 && id == 0xFFFFFFFF) seen().push_back(name);
        }
        // The watch only looks on; handling is left to the code around the raise.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    void* handler;
};

struct worker {
    DWORD value = 0;
    DWORD calls = 0;
    void* seen_argument = nullptr;
    DWORD run(void* argument)
    {
        ++calls;
        seen_argument = argument;
        return value;
    }
    DWORD fail(void*) { throw std::runtime_error("thread failure"); }
};

// Takes over the handle and closes it, so the caller must not use it afterwards.
DWORD wait_exit_code(HANDLE thread)
{
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 10000));
    // A start value no test expects, so a failed query cannot pass for exit code 0.
    DWORD code = 0xDEAD;
    EXPECT_TRUE(::GetExitCodeThread(thread, &code));
    ::CloseHandle(thread);
    return code;
}

TEST(thread_start, runs_the_procedure_and_returns_its_result)
{
    worker w;
    w.value = 1234;
    int argument = 0;
    HANDLE thread = utility::start_thread(&w, &worker::run, &argument, "Worker thread");
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(1234u, wait_exit_code(thread));
    EXPECT_EQ(1u, w.calls);
    EXPECT_EQ(&argument, w.seen_argument);
}

TEST(thread_start, names_a_thread_with_a_name_and_not_one_without)
{
    thread_name_watch watch;
    worker w;
    EXPECT_EQ(0u, wait_exit_code(utility::start_thread(&w, &worker::run, nullptr, nullptr)));
    EXPECT_EQ(0u, wait_exit_code(utility::start_thread(&w, &worker::run, nullptr, "Render Thread")));
    EXPECT_EQ((std::vector<std::string>{"Render Thread"}), thread_name_watch::names());
}

TEST(thread_start, naming_without_a_debugger_has_no_effect)
{
    utility::set_thread_name(0xFFFFFFFF, "Message thread");
    SUCCEED();
}

TEST(thread_start, an_exception_ends_only_that_thread_with_code_zero)
{
    worker w;
    HANDLE thread = utility::start_thread(&w, &worker::fail, nullptr, "Failing thread");
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(0u, wait_exit_code(thread));
    // This process goes on: another thread still starts and runs.
    w.value = 7;
    EXPECT_EQ(7u, wait_exit_code(utility::start_thread(&w, &worker::run, nullptr, nullptr)));
}

} // namespace
