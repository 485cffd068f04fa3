/*
 * Follows hold_count as nested scopes open and close, reading each lock's outcome from its public
 * fields. The thread that owns a critical section can enter it again, so contention has to come
 * from a second thread: one reports through its exit code, another keeps the section until an
 * event tells it to let go. The last test covers shared ownership of a section.
 */
#include "utility/scoped_lock.h"

#include <gtest/gtest.h>

namespace {

TEST(scoped_lock, nested_holds_on_one_section_count_and_release)
{
    utility::critical_section section;
    {
        utility::scoped_lock outer(section);
        EXPECT_EQ(1, section.hold_count);
        {
            utility::scoped_lock inner(section);
            EXPECT_EQ(2, section.hold_count);
            EXPECT_EQ(&section, inner.section);
            EXPECT_NE(nullptr, inner.return_address);
            EXPECT_NE(nullptr, inner.frame_address);
        }
        EXPECT_EQ(1, section.hold_count);
    }
    EXPECT_EQ(0, section.hold_count);
    // Nothing is left held: another thread can take the section.
    HANDLE thread = ::CreateThread(nullptr, 0, [](void* p) -> DWORD {
        // Tried on another thread because the owner would get in even if a hold had been left
        // behind.
        utility::scoped_try_lock attempt(*static_cast<utility::critical_section*>(p));
        return attempt.locked ? 1 : 0;
    }, &section, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 5000));
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeThread(thread, &code));
    EXPECT_EQ(1u, code);
    ::CloseHandle(thread);
}

// Keeps section held by a second thread for as long as the object lives. The constructor waits for
// taken before it returns; the destructor sets release and waits for the thread to end before the
// handles and the section go away.
struct held_elsewhere {
    utility::critical_section section;
    HANDLE taken = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;

    held_elsewhere()
    {
        thread = ::CreateThread(nullptr, 0, [](void* p) -> DWORD {
            held_elsewhere* self = static_cast<held_elsewhere*>(p);
            utility::scoped_lock hold(self->section);
            ::SetEvent(self->taken);
            ::WaitForSingleObject(self->release, INFINITE);
            return 0;
        }, this, 0, nullptr);
        ::WaitForSingleObject(taken, INFINITE);
    }
    ~held_elsewhere()
    {
        ::SetEvent(release);
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
        ::CloseHandle(taken);
        ::CloseHandle(release);
    }
};

TEST(scoped_try_lock, fails_while_another_thread_holds_the_section)
{
    held_elsewhere other;
    EXPECT_EQ(1, other.section.hold_count);
    {
        utility::scoped_try_lock attempt(other.section);
        EXPECT_FALSE(attempt.locked);
        EXPECT_EQ(1, other.section.hold_count);
    }
    // The failed attempt has been destroyed by now; had its destructor left the section
    // regardless, the owner's count of 1 would have changed.
    EXPECT_EQ(1, other.section.hold_count);
}

TEST(scoped_try_lock, succeeds_on_a_free_section_and_releases_it)
{
    utility::critical_section section;
    {
        utility::scoped_try_lock attempt(section);
        EXPECT_TRUE(attempt.locked);
        EXPECT_EQ(1, section.hold_count);
        utility::scoped_try_lock again(section);  // recursive for the owner
        EXPECT_TRUE(again.locked);
        EXPECT_EQ(2, section.hold_count);
    }
    EXPECT_EQ(0, section.hold_count);
}

TEST(shared_section, lives_until_the_last_holder_lets_go)
{
    utility::shared_section first = utility::make_shared_section();
    utility::shared_section copy = first;
    first.reset();
    // Declared after copy and so destroyed before it: the section is left while copy still keeps
    // it alive.
    utility::scoped_lock hold(*copy);
    EXPECT_EQ(1, copy->hold_count);
    EXPECT_EQ(1, copy.use_count());
}

} // namespace
