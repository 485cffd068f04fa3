/*
 * Checks that a guard runs its release function once at scope end, also during unwinding, and not
 * at all after dismiss. Effects are observed through a counter or a real event handle.
 */
#include "utility/scope_guard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(scope_guard, closes_a_real_handle_at_scope_end)
{
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, event);
    {
        utility::scope_guard close(::CloseHandle, event);
        DWORD flags = 0;
        EXPECT_TRUE(::GetHandleInformation(event, &flags));
    }
    DWORD flags = 0;
    // The query fails once the handle is closed, which shows that the guard called CloseHandle.
    EXPECT_FALSE(::GetHandleInformation(event, &flags));
}

TEST(scope_guard, runs_when_the_scope_is_left_by_an_exception)
{
    int released = 0;
    try {
        utility::scope_guard release([&] { ++released; });
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(1, released);
}

TEST(scope_guard, a_throwing_release_function_is_ignored)
{
    bool after = false;
    {
        // Thrown while the guard is being destroyed; reaching the line after the scope is the
        // check, since an escaping exception would end the test.
        utility::scope_guard release([] { throw std::runtime_error("ignored"); });
    }
    after = true;
    EXPECT_TRUE(after);
}

TEST(scope_guard, dismissed_guard_releases_nothing)
{
    int released = 0;
    {
        utility::scope_guard release([&] { ++released; });
        release.dismiss();
    }
    EXPECT_EQ(0, released);
}

} // namespace
