#include "utility/call_within.h"

#include "utility/child_process.h"
#include "utility/owned_handle.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <chrono>
#include <memory>

using utility::call_within;

namespace {

// Waits up to five seconds for the capture to be let go of; true when it was.
bool released(const std::weak_ptr<int>& capture)
{
    for (int i = 0; i < 500 && !capture.expired(); ++i) ::Sleep(10);
    return capture.expired();
}

} // namespace

TEST(call_within, a_call_that_returns_in_time_gives_its_result_and_has_let_go_of_what_it_held)
{
    const HRESULT results[] = {S_OK, S_FALSE, E_FAIL, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)};
    for (const HRESULT result : results) {
        std::shared_ptr<int> held = std::make_shared<int>(1);
        const std::weak_ptr<int> watch = held;
        DWORD caller = ::GetCurrentThreadId(), callee = caller;
        HANDLE callee_thread = nullptr;
        const std::optional<HRESULT> returned = call_within(
            [held, &callee, &callee_thread, result] {
                callee = ::GetCurrentThreadId();
                callee_thread = ::OpenThread(SYNCHRONIZE, FALSE, callee);
                return result;
            },
            5000);
        const utility::owned_handle callee_handle(callee_thread);
        held.reset();
        ASSERT_TRUE(returned.has_value());
        EXPECT_EQ(result, *returned);
        EXPECT_NE(caller, callee);
        // Released on the call's thread before the result was handed over.
        EXPECT_TRUE(watch.expired());
        // Nor is the thread still ending: a process that ends next must not
        // meet it in its exit.
        ASSERT_TRUE(callee_handle != nullptr);
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(callee_handle, 0));
    }
}

TEST(call_within, the_call_runs_in_the_multithreaded_apartment)
{
    const std::optional<HRESULT> joined =
        call_within([] { return ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }, 5000);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(RPC_E_CHANGED_MODE, *joined);
}

TEST(call_within, a_call_still_running_is_left_with_what_it_holds_until_it_returns)
{
    const utility::owned_handle let_go(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(let_go != nullptr);
    std::shared_ptr<int> held = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = held;
    HANDLE event = let_go;
    const int running_before = utility::calls_still_running();
    const auto started = std::chrono::steady_clock::now();
    const std::optional<HRESULT> returned = call_within(
        [held, event] {
            ::WaitForSingleObject(event, INFINITE);
            return S_OK;
        },
        200);
    const auto waited = std::chrono::steady_clock::now() - started;
    held.reset();
    EXPECT_FALSE(returned.has_value());
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // The call keeps its capture while it runs, and lets go when it returns.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(running_before + 1, utility::calls_still_running());
    ASSERT_TRUE(::SetEvent(let_go));
    EXPECT_TRUE(released(watch));
    for (int i = 0; i < 500 && utility::calls_still_running() != running_before; ++i) ::Sleep(10);
    EXPECT_EQ(running_before, utility::calls_still_running());
}

namespace {

// Set while a thread ends, once it has touched its `ending_hold`: the
// thread then waits for `let_end` in its own exit.
HANDLE ending_started = nullptr;
HANDLE let_end = nullptr;

struct ending_hold {
    ~ending_hold()
    {
        ::SetEvent(ending_started);
        ::WaitForSingleObject(let_end, 10000);
    }
};
thread_local ending_hold held_in_its_end;

} // namespace

// A call that returns after it was given up still has its thread's exit to
// go through; a process that ended meanwhile would meet that thread in it.
TEST(call_within, a_call_given_up_counts_until_its_thread_has_ended)
{
    const utility::owned_handle let_return(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const utility::owned_handle started(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const utility::owned_handle end(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(let_return != nullptr && started != nullptr && end != nullptr);
    ending_started = started;
    let_end = end;
    const int running_before = utility::calls_still_running();
    HANDLE release = let_return;
    const std::optional<HRESULT> returned = call_within(
        [release] {
            static_cast<void>(&held_in_its_end);
            ::WaitForSingleObject(release, INFINITE);
            return S_OK;
        },
        100);
    EXPECT_FALSE(returned.has_value());
    ASSERT_TRUE(::SetEvent(let_return));
    // The call has returned and its thread is in its exit.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(started, 5000));
    EXPECT_EQ(running_before + 1, utility::calls_still_running());
    ASSERT_TRUE(::SetEvent(end));
    for (int i = 0; i < 500 && utility::calls_still_running() != running_before; ++i) ::Sleep(10);
    EXPECT_EQ(running_before, utility::calls_still_running());
}

// A process whose given-up call still waits inside the platform's parser
// ends at once with the code it asked for (an orderly exit faulted under
// Wine); one whose call returned goes on to its own exit, also when that
// call returned after it was given up and its thread is still ending.
TEST(call_within, a_process_ends_at_once_only_while_a_call_it_gave_up_still_runs)
{
    const struct {
        const wchar_t* argument;
        DWORD exit_code;
        const char* printed;
    } cases[] = {
        {L"parser", 7, "given up; 1 still running"},
        {L"returning", 3, "returned; 0 still running"},
        {L"late", 3, "given up, returned, ending; 1 still running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test_utility::narrow(c.argument));
        test_utility::scratch_directory scratch;
        test_utility::child_options options;
        options.stdout_path = scratch.path + L"\\out.txt";
        const test_utility::child_process child(
            L"\"" + test_utility::program_path(TOLVIK_GIVEN_UP_CALL_PROGRAM) + L"\" " + c.argument, options);
        ASSERT_TRUE(child.created);
        ASSERT_TRUE(child.wait(30000)) << "still running after 30 s";
        EXPECT_EQ(c.exit_code, child.exit_code());
        EXPECT_NE(std::string::npos, test_utility::read_file(options.stdout_path).find(c.printed))
            << test_utility::read_file(options.stdout_path);
    }
}
