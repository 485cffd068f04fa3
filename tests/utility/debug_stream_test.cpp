/*
 * Checks when text put into the debug streams reaches the debugger output, and in what pieces.
 * Each test creates its debug_capture before it writes, then compares what arrived after a flush,
 * a destructor or a join. The later tests add threads: first with streams of their own, then with
 * one shared stream whose buffer is made to run out of memory through a global flag.
 */
#include "utility/debug_stream.h"

#include "support/debug_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>

using test_support::debug_capture;

namespace {

TEST(debug_stream, each_flushed_line_is_one_call)
{
    debug_capture capture;
    utility::dout << "first " << 42 << std::endl;
    utility::dout << "second" << std::endl;
    EXPECT_EQ((std::vector<std::string>{"first 42\n", "second\n"}), capture.texts());
}

TEST(debug_stream, unflushed_text_waits_for_the_next_flush)
{
    debug_capture capture;
    utility::debugostringstream stream;
    stream << "held back ";
    EXPECT_TRUE(capture.texts().empty());
    stream << "until now" << std::endl;
    EXPECT_EQ((std::vector<std::string>{"held back until now\n"}), capture.texts());
}

TEST(debug_stream, unflushed_text_is_emitted_at_destruction)
{
    debug_capture capture;
    {
        utility::wdebugostringstream stream;
        stream << L"left over";
        EXPECT_TRUE(capture.texts().empty());
    }
    // The inner scope has destroyed the stream by now. No newline is added to the text, and the
    // wide characters are compared in narrow form.
    EXPECT_EQ((std::vector<std::string>{"left over"}), capture.texts());
}

TEST(debug_stream, a_zero_character_ends_the_text)
{
    debug_capture capture;
    utility::dout << "visible" << '\0' << "hidden" << std::endl;
    // The newline of std::endl comes after the zero, so it is lost together with "hidden".
    EXPECT_EQ((std::vector<std::string>{"visible"}), capture.texts());
}

TEST(debug_stream, wide_text_reaches_the_debugger)
{
    debug_capture capture;
    utility::wdout << L"Writing crash dump to: C:\\temp\\x.dmp" << std::endl;
    EXPECT_EQ((std::vector<std::string>{"Writing crash dump to: C:\\temp\\x.dmp\n"}), capture.texts());
}

TEST(debug_capture, lines_from_several_threads_arrive_whole)
{
    debug_capture capture;
    const int threads = 4, per_thread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i) {
                // A stream of each width per thread.
                utility::debugostringstream narrow;
                narrow << "thread " << t << " line " << i << " narrow" << std::endl;
                utility::wdebugostringstream wide;
                wide << L"thread " << t << L" line " << i << L" wide" << std::endl;
            }
        });
    for (std::thread& w : writers) w.join();
    std::vector<std::string> lines = capture.lines();
    // 4 threads with 200 rounds of 2 lines make 1600; a torn or missing line would change this
    // count or fail a search below.
    ASSERT_EQ(size_t(threads * per_thread * 2), lines.size());
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < per_thread; ++i) {
            std::string prefix = "thread " + std::to_string(t) + " line " + std::to_string(i);
            EXPECT_GE(test_support::find_line(lines, prefix + " narrow"), 0);
            EXPECT_GE(test_support::find_line(lines, prefix + " wide"), 0);
        }
}

// An allocator that fails on request, for the trace buffer's text.
std::atomic<bool> refuse_allocations{false};

// Takes its memory from std::allocator and holds no state of its own. The switch is global because
// the stream's buffer works with its own copies of the allocator, which a test can't reach.
template <class T>
struct refusing_allocator {
    typedef T value_type;
    refusing_allocator() = default;
    template <class U>
    refusing_allocator(const refusing_allocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        if (refuse_allocations) throw std::bad_alloc();
        return std::allocator<T>().allocate(n);
    }
    // Freeing ignores the switch, so text can be let go while allocations are refused.
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    // Instances are interchangeable: what one allocated, another may free.
    template <class U>
    bool operator==(const refusing_allocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const refusing_allocator<U>&) const
    {
        return false;
    }
};

typedef utility::basic_debugostringstream<char, std::char_traits<char>, refusing_allocator<char>> refusing_stream;

// Text that runs out of memory in the buffer must not leave the buffer's
// lock owned: every other thread that traces would then wait for ever.
TEST(debug_stream, a_failed_allocation_leaves_the_stream_usable_by_other_threads)
{
    const struct {
        const char* name;
        void (*write)(refusing_stream&);
    } cases[] = {
        {"a string", [](refusing_stream& s) { s << std::string(100, 'x'); }},
        // Fills the short-string room first, so that one more character grows the text.
        {"one character", [](refusing_stream& s) {
             // This temporary is an ordinary std::string, so the refusal touches only the stream's
             // own text.
             s << std::string(15, 'y');
             refuse_allocations = true;
             // put() passes a single character through sputc, while inserting a string goes
             // through sputn, so the two cases enter the buffer by different ways.
             s.put('z');
         }},
    };
    for (const auto& c : cases) {
        debug_capture capture;
        // On the heap, so that the time-out path can leave it alive for a thread still using it.
        std::unique_ptr<refusing_stream> stream(new refusing_stream);
        // Set only after the stream is built, so that the write is what fails.
        refuse_allocations = true;
        c.write(*stream);
        refuse_allocations = false;
        // The stream catches bad_alloc itself and sets badbit, so c.write() returns normally.
        EXPECT_TRUE(stream->bad()) << c.name;
        stream->clear();  // the state is the stream's, shared by every writer

        HANDLE written = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        refusing_stream* shared = stream.get();
        std::thread other([shared, written] {
            *shared << "from another thread" << std::endl;
            ::SetEvent(written);
        });
        // std::thread::join has no time limit; the event lets a blocked writer show as a failure
        // after 5 seconds instead of hanging the test.
        const bool finished = ::WaitForSingleObject(written, 5000) == WAIT_OBJECT_0;
        ::CloseHandle(written);
        if (!finished) {
            // The other thread waits on a lock nobody will leave: keep what it uses.
            other.detach();
            // Given up on purpose: destroying the stream here would pull it from under the
            // detached thread.
            stream.release();
            // FAIL returns from the test, so the cases after this one don't run.
            FAIL() << c.name << ": another thread could not trace after the failure";
        }
        other.join();
        EXPECT_TRUE(capture.contains_line("from another thread")) << c.name;
    }
}

} // namespace
