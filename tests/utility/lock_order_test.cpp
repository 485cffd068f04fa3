/*
 * Checks that taking ranked locks against their order is reported, and that permitted nestings are
 * not. Most tests write a nesting as a script of steps, run it on a fresh set of sections and then
 * look at what the violation handler recorded. The fixture puts in a handler that records and
 * returns, so a thread carries on after an inversion; without it an inversion ends the process.
 * The order is kept for each thread by itself, which the tests with a second thread show. Where
 * the check is not compiled in, only the layout of the section and the player program are tested.
 */
#include "utility/lock_order.h"
#include "utility/scoped_lock.h"

#include "support/debug_capture.h"
#include "utility/child_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using utility::critical_section;
using utility::lock_rank;

#if TOLVIK_LOCK_ORDER_CHECK

namespace lock_order = utility::lock_order;

// What the handler saw, from any thread.
struct recorded_violations {
    // Violations beyond this number are still counted, but their details are dropped.
    static const LONG capacity = 16;
    lock_order::violation seen[capacity];
    volatile LONG count;
};
// Global because the handler is a plain function that is given nothing but the violation.
recorded_violations violations;

void record_violation(const lock_order::violation& v)
{
    // The increment returns the new count, so each caller gets a slot of its own even when threads
    // report together: the first gets 1 - 1 = 0, and the seventeenth gets 16, which is not stored.
    const LONG i = ::InterlockedIncrement(&violations.count) - 1;
    if (i < recorded_violations::capacity) violations.seen[i] = v;
}

// One section of each rank, a second stream lock and an unranked section.
struct sections {
    critical_section player, presenter, stream, size, scene, controls, second_stream, unranked;
    sections()
    {
        player.set_rank(lock_rank::player);
        presenter.set_rank(lock_rank::presenter);
        stream.set_rank(lock_rank::stream);
        // The same rank as stream on purpose: taking one inside the other has to count as an
        // inversion.
        second_stream.set_rank(lock_rank::stream);
        size.set_rank(lock_rank::size);
        scene.set_rank(lock_rank::scene);
        controls.set_rank(lock_rank::controls);
    }
};

// A step of a locking script: take (waiting), try, or let go of the
// innermost hold.
struct step {
    enum kind { take, attempt, release } what;
    // A pointer to member names the lock without an object, so one table of scripts can run on a
    // new sections object each time. It is null for a release, which acts on the latest hold.
    critical_section sections::*section;
};

step take(critical_section sections::*s) { return {step::take, s}; }
step attempt(critical_section sections::*s) { return {step::attempt, s}; }
const step release{step::release, nullptr};

// Holds taken by a script, released innermost first.
class script_holds {
public:
    // Each take or attempt adds one entry and each release removes the last, so a script must not
    // release more than it has taken: pop_back on an empty vector is undefined.
    void run(sections& s, const std::vector<step>& steps)
    {
        for (const step& st : steps) {
            switch (st.what) {
            case step::take: holds.push_back({std::make_unique<utility::scoped_lock>(s.*st.section), nullptr}); break;
            case step::attempt:
                // A try gets its entry whether or not it got the lock, so releases match steps and
                // not successes.
                holds.push_back({nullptr, std::make_unique<utility::scoped_try_lock>(s.*st.section)});
                break;
            case step::release: holds.pop_back(); break;
            }
        }
    }
    // The standard does not say in which order a vector destroys its elements, so they are popped
    // one by one from the back.
    ~script_holds()
    {
        while (!holds.empty()) holds.pop_back();
    }

private:
    // One of the two pointers is set, depending on the step. The locks live on the heap, so they
    // stay where they are when the vector grows.
    struct hold {
        std::unique_ptr<utility::scoped_lock> waited;
        std::unique_ptr<utility::scoped_try_lock> tried;
    };
    std::vector<hold> holds;
};

class lock_order_check : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the handler goes in, so a test starts from a count of 0.
        violations = recorded_violations();
        previous = lock_order::set_violation_handler(record_violation);
    }
    void TearDown() override
    {
        lock_order::set_violation_handler(previous);
        // A test's local locks are gone by now, so anything still counted for this thread is a
        // record that was not removed.
        EXPECT_EQ(0u, lock_order::held_count());
    }

    lock_order::violation_handler previous = nullptr;
};

struct script_case {
    const char* name;
    std::vector<step> steps;
};

// The nestings the program uses, each as one thread takes them.
TEST_F(lock_order_check, the_program_s_nestings_pass)
{
    // A release makes room for a lower rank again. In "a frame is composed" the presenter lock is
    // taken a second time, which passes because the scene lock was let go just before; with that
    // release left out it would be an inversion.
    const script_case cases[] = {
        {"loading sizes the video", {take(&sections::player), take(&sections::size)}},
        {"loading sets the caption", {take(&sections::player), take(&sections::scene), take(&sections::controls)}},
        {"a frame is copied", {take(&sections::presenter), take(&sections::stream)}},
        {"the presenter reports a new width and the caption is refitted",
         {take(&sections::presenter), take(&sections::size), take(&sections::controls)}},
        {"the scene is drawn under the stream lock",
         {take(&sections::stream), take(&sections::scene), take(&sections::controls)}},
        {"a frame is composed",
         {take(&sections::player), take(&sections::presenter), release, take(&sections::scene), release,
          take(&sections::presenter), release, take(&sections::stream), take(&sections::scene),
          take(&sections::controls)}},
        {"the mouse passes its position",
         {attempt(&sections::size), take(&sections::scene), take(&sections::controls)}},
        {"the device is replaced", {take(&sections::player), take(&sections::presenter), take(&sections::stream)}},
        {"an unranked lock anywhere",
         {take(&sections::controls), take(&sections::unranked), take(&sections::unranked)}},
        {"one lock after another", {take(&sections::controls), release, take(&sections::player), release,
                                    take(&sections::stream), release, take(&sections::presenter)}},
    };
    for (const script_case& c : cases) {
        sections s;
        {
            // Declared after the sections, so that the locks are released while their sections
            // still exist.
            script_holds holds;
            holds.run(s, c.steps);
        }
        // The count is not cleared between these cases, so after one failure the later ones fail
        // as well; the first name printed is the one to look at.
        EXPECT_EQ(0, violations.count) << c.name;
        EXPECT_EQ(0u, lock_order::held_count()) << c.name;
    }
}

struct inversion_case {
    const char* name;
    std::vector<step> steps;
    // The ranks the report must name: the highest one held when the lock was asked for, and the
    // one asked for.
    lock_rank held, taken;
    const char* line;
};

TEST_F(lock_order_check, an_inversion_is_reported_once_with_its_locks)
{
    // In "the highest held counts", scene is held and size is then got by a try, which is not
    // reported although size ranks below scene. Taking stream is the one violation, and it names
    // scene, not the size lock taken last.
    const inversion_case cases[] = {
        {"player_lock inside size_lock", {take(&sections::size), take(&sections::player)}, lock_rank::size,
         lock_rank::player, "Lock order violation: player_lock taken while holding size_lock"},
        {"player_lock inside the scene lock", {take(&sections::scene), take(&sections::player)}, lock_rank::scene,
         lock_rank::player, "Lock order violation: player_lock taken while holding scene lock"},
        {"the scene lock inside the controls lock", {take(&sections::controls), take(&sections::scene)},
         lock_rank::controls, lock_rank::scene, "Lock order violation: scene lock taken while holding controls lock"},
        {"the presenter lock inside a stream lock", {take(&sections::stream), take(&sections::presenter)},
         lock_rank::stream, lock_rank::presenter,
         "Lock order violation: presenter lock taken while holding stream lock"},
        {"size_lock inside the controls lock", {take(&sections::controls), take(&sections::size)},
         lock_rank::controls, lock_rank::size, "Lock order violation: size_lock taken while holding controls lock"},
        {"player_lock inside the presenter lock", {take(&sections::presenter), take(&sections::player)},
         lock_rank::presenter, lock_rank::player,
         "Lock order violation: player_lock taken while holding presenter lock"},
        {"a second stream lock inside the first", {take(&sections::stream), take(&sections::second_stream)},
         lock_rank::stream, lock_rank::stream, "Lock order violation: stream lock taken while holding stream lock"},
        {"the highest held counts, not the innermost",
         {take(&sections::scene), attempt(&sections::size), take(&sections::stream)}, lock_rank::scene,
         lock_rank::stream, "Lock order violation: stream lock taken while holding scene lock"},
        {"a lock taken by a try counts for the next",
         {take(&sections::player), attempt(&sections::controls), take(&sections::scene)}, lock_rank::controls,
         lock_rank::scene, "Lock order violation: scene lock taken while holding controls lock"},
        {"an unranked lock in between hides nothing",
         {take(&sections::scene), take(&sections::unranked), take(&sections::player)}, lock_rank::scene,
         lock_rank::player, "Lock order violation: player_lock taken while holding scene lock"},
    };
    for (const inversion_case& c : cases) {
        // Each case expects exactly one report, in slot 0, so the record has to start empty.
        violations = recorded_violations();
        test_support::debug_capture capture;
        sections s;
        {
            script_holds holds;
            holds.run(s, c.steps);
        }
        // Counted after the holds are gone, so this also shows that releasing out-of-order locks
        // reports nothing more. It is an assertion because slot 0 means nothing without a report.
        ASSERT_EQ(1, violations.count) << c.name;
        const lock_order::violation& v = violations.seen[0];
        EXPECT_EQ(c.held, v.held) << c.name;
        EXPECT_EQ(c.taken, v.taken) << c.name;
        EXPECT_EQ(::GetCurrentThreadId(), v.thread_id) << c.name;
        EXPECT_NE(nullptr, v.held_section) << c.name;
        // With two stream locks the ranks are equal, and only the addresses tell the sections
        // apart.
        EXPECT_NE(v.held_section, v.taken_section) << c.name;
        // The line goes to the debug output even though a handler has been set.
        EXPECT_TRUE(capture.contains_line(c.line)) << c.name;
        EXPECT_EQ(0u, lock_order::held_count()) << c.name;
    }
}

TEST_F(lock_order_check, a_held_lock_may_be_taken_again_in_any_position)
{
    // A thread that owns a critical section can enter it again without waiting, so a re-entry
    // cannot deadlock and is exempt from the order. In the last case the re-entry of player is let
    // go while size is still held, and scene, which ranks above size, may follow.
    const script_case cases[] = {
        {"player_lock twice", {take(&sections::player), take(&sections::player)}},
        {"player_lock again inside size_lock",
         {take(&sections::player), take(&sections::size), take(&sections::player)}},
        {"back down the drawing chain",
         {take(&sections::stream), take(&sections::scene), take(&sections::controls), take(&sections::scene),
          take(&sections::stream)}},
        {"a try, then a wait on the same lock",
         {attempt(&sections::size), take(&sections::size), take(&sections::scene)}},
        {"a re-entry let go, then a higher lock",
         {take(&sections::player), take(&sections::size), take(&sections::player), release, take(&sections::scene)}},
    };
    for (const script_case& c : cases) {
        sections s;
        {
            script_holds holds;
            holds.run(s, c.steps);
        }
        EXPECT_EQ(0, violations.count) << c.name;
        EXPECT_EQ(0u, lock_order::held_count()) << c.name;
    }
    // Nothing is left behind by the re-entries: the order starts afresh.
    sections s;
    {
        script_holds holds;
        // Both holds on size are released before player is taken. If one of them were still on
        // record, player would be reported as an inversion.
        holds.run(s, {take(&sections::size), take(&sections::size), release, release, take(&sections::player)});
        EXPECT_EQ(1u, lock_order::held_count());
    }
    EXPECT_EQ(0, violations.count);
}

// Holds one section on a thread of its own until destroyed; optionally
// first takes another.
class held_elsewhere {
public:
    // Returns once the thread has signalled that its locking is done, or after five seconds. The
    // sections are kept by reference and pointer and must outlive this object.
    held_elsewhere(critical_section& held, critical_section* then_taken = nullptr) : section(held), then(then_taken)
    {
        taken = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        finish = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread = ::CreateThread(nullptr, 0, &held_elsewhere::proc, this, 0, &thread_id);
        ::WaitForSingleObject(taken, 5000);
    }
    // The thread is let go and waited for before the handles close, because it is waiting on one
    // of them. After that its section is free again.
    ~held_elsewhere()
    {
        ::SetEvent(finish);
        ::WaitForSingleObject(thread, 5000);
        ::CloseHandle(thread);
        ::CloseHandle(taken);
        ::CloseHandle(finish);
    }
    // The thread works through a pointer to this object, and a copy would close the same handles a
    // second time.
    held_elsewhere(const held_elsewhere&) = delete;
    held_elsewhere& operator=(const held_elsewhere&) = delete;

    DWORD thread_id = 0;
    // The thread's own count with all its locks held. It is written before the taken event is set,
    // so it can be read once the constructor has returned.
    std::size_t held_there = 0;

private:
    static DWORD WINAPI proc(void* p)
    {
        auto* self = static_cast<held_elsewhere*>(p);
        utility::scoped_lock hold(self->section);
        // The second section is let go at the end of this block, before the signal; from then on
        // the thread holds only the first one.
        if (self->then != nullptr) {
            utility::scoped_lock next(*self->then);
            self->held_there = lock_order::held_count();
        } else {
            self->held_there = lock_order::held_count();
        }
        ::SetEvent(self->taken);
        ::WaitForSingleObject(self->finish, INFINITE);
        return 0;
    }

    critical_section& section;
    critical_section* then;
    HANDLE taken = nullptr;
    HANDLE finish = nullptr;
    HANDLE thread = nullptr;
};

TEST_F(lock_order_check, a_failed_try_records_nothing)
{
    sections s;
    {
        // The holder has to be another thread, since a try on a section this thread already owns
        // would succeed.
        held_elsewhere other(s.controls);
        utility::scoped_try_lock attempt_controls(s.controls);
        ASSERT_FALSE(attempt_controls.locked);
        EXPECT_EQ(0u, lock_order::held_count());
        // Had the failed try counted, the scene lock would now be out of order.
        utility::scoped_lock scene(s.scene);
        EXPECT_EQ(1u, lock_order::held_count());
    }
    {
        held_elsewhere other(s.size);
        utility::scoped_lock player(s.player);
        utility::scoped_try_lock attempt_size(s.size);
        ASSERT_FALSE(attempt_size.locked);
        // Only player counts; the failed try on size has left no trace.
        EXPECT_EQ(1u, lock_order::held_count());
    }
    EXPECT_EQ(0, violations.count);
}

TEST_F(lock_order_check, each_thread_has_an_order_of_its_own)
{
    sections s;
    {
        // Another thread holds size_lock and the controls lock; this one
        // may still start at player_lock.
        held_elsewhere other(s.size, &s.controls);
        // The two locks are counted over there, while the count of this thread stays at 0.
        EXPECT_EQ(2u, other.held_there);
        EXPECT_EQ(0u, lock_order::held_count());
        utility::scoped_lock player(s.player);
        utility::scoped_lock scene(s.scene);
        EXPECT_EQ(2u, lock_order::held_count());
    }
    EXPECT_EQ(0, violations.count);

    // An inversion on another thread is that thread's, and leaves this one alone.
    utility::scoped_lock player(s.player);
    // Kept outside the block because the helper object is gone by the time the report is checked.
    DWORD inverting_thread = 0;
    {
        // Presenter ranks below scene, so the helper thread makes the inversion. The handler
        // returns, so the thread goes on and still sends its signal.
        held_elsewhere other(s.scene, &s.presenter);
        inverting_thread = other.thread_id;
    }
    ASSERT_EQ(1, violations.count);
    EXPECT_EQ(inverting_thread, violations.seen[0].thread_id);
    EXPECT_EQ(lock_rank::scene, violations.seen[0].held);
    EXPECT_EQ(lock_rank::presenter, violations.seen[0].taken);
    // This thread's hold on player is unaffected by the report from the other thread.
    EXPECT_EQ(1u, lock_order::held_count());
}

TEST_F(lock_order_check, shared_sections_carry_their_rank)
{
    // A shared section gets its rank when it is made; without an argument it is unranked.
    utility::shared_section stream = utility::make_shared_section(lock_rank::stream);
    utility::shared_section plain = utility::make_shared_section();
    EXPECT_EQ(lock_rank::stream, stream->rank);
    EXPECT_EQ(lock_rank::none, plain->rank);
    sections s;
    {
        utility::scoped_lock scene(s.scene);
        utility::scoped_lock inverted(*stream);
    }
    ASSERT_EQ(1, violations.count);
    // The report must point at the shared section itself and not only give its rank.
    EXPECT_EQ(stream.get(), violations.seen[0].taken_section);
    EXPECT_EQ(&s.scene, violations.seen[0].held_section);
}

// Without a handler of the test's own an inversion ends the process.
TEST(lock_order_default, an_inversion_aborts_without_a_debugger)
{
    // The death expected below is the behaviour without a debugger, so running this test under one
    // would prove nothing.
    ASSERT_FALSE(::IsDebuggerPresent());
    // The block runs in a child process, so this one survives the abort. The empty pattern accepts
    // whatever the child prints. This is a plain TEST because the fixture's handler would record
    // the inversion and let the child live.
    EXPECT_DEATH(
        {
            sections s;
            utility::scoped_lock size(s.size);
            utility::scoped_lock player(s.player);
        },
        "");
    // The documented order runs on.
    sections s;
    // Taken in this process with the default handler still in place: a false report here would end
    // the whole test program.
    utility::scoped_lock player(s.player);
    utility::scoped_lock size(s.size);
}

#else

// Without the check the section is the plain pair it always was.
TEST(lock_order, leaves_the_section_unchanged_where_it_is_not_compiled_in)
{
    // The expected layout, written out again here so that a field added to the section changes its
    // size and fails the test.
    struct plain_section {
        volatile LONG hold_count;
        CRITICAL_SECTION section;
    };
    EXPECT_EQ(sizeof(plain_section), sizeof(critical_section));
    critical_section section;
    // The call must still compile and do no harm here, so that code which ranks its locks needs no
    // condition of its own.
    section.set_rank(lock_rank::size);
    utility::scoped_lock hold(section);
    EXPECT_EQ(1, section.hold_count);
}

#endif

// The check's handler ends the program it is in; the program a user runs
// must not carry it, whatever the test programs do. Its trace text is in a
// program exactly when the check is compiled into it.
TEST(lock_order, the_player_program_carries_no_check)
{
    const std::string player = test_utility::read_file(test_utility::program_path(TOLVIK_PLAYER_PROGRAM));
    // An empty or cut-off read would contain no trace text either and let the next check pass for
    // nothing.
    ASSERT_LT(100000u, player.size());
    EXPECT_EQ(std::string::npos, player.find("Lock order violation: "));
#if TOLVIK_LOCK_ORDER_CHECK
    wchar_t self[MAX_PATH] = {};
    // A null module means the running program, here the test itself; a length of 0 means that the
    // call failed.
    ASSERT_LT(0u, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    EXPECT_NE(std::string::npos, test_utility::read_file(self).find("Lock order violation: "));
#endif
}

} // namespace
