/*
 * Reads subtitles on a thread of its own, started by the first request. A request goes through ask
 * into the single waiting slot, replacing one not yet taken, and wakes thread_proc, which reads
 * the file and passes the outcome to deliver on that same thread. request_lock guards the slot and
 * the thread's start.
 */
#include "player/subtitle_loader.h"

#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"
#include "utility/thread_start.h"

#include <exception>
#include <utility>

subtitles::loader::loader(media_list::file_system& f, delivery d)
    : files(f), deliver(std::move(d)), thread([this] { ::SetEvent(stop); })
{
}

subtitles::loader::~loader() { thread.join(); }

void subtitles::loader::find_beside(std::uint32_t medium, const std::wstring& medium_path)
{
    ask({medium, medium_path, true});
}

void subtitles::loader::attach(std::uint32_t medium, const std::wstring& path) { ask({medium, path, false}); }

void subtitles::loader::ask(request wanted)
{
    utility::scoped_lock hold(request_lock);
    if (thread == nullptr) {
        if (!wake) wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        // Manual-reset, so it stays set once signalled; wake resets itself with each wait it ends.
        if (!stop) stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (wake && stop) thread = utility::start_thread(this, &loader::thread_proc, nullptr, "Subtitles thread");
        if (thread == nullptr) {
            utility::wdout << L"Subtitles for " << wanted.path << L" not read: no thread to read them on" << std::endl;
            return;
        }
    }
    waiting = std::move(wanted);
    ::SetEvent(wake);
}

DWORD subtitles::loader::thread_proc(void*)
{
    const HANDLE handles[] = {stop, wake};
    // With both events set the lower index wins, so stop comes before a waiting request.
    while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        std::optional<request> taken;
        {
            utility::scoped_lock hold(request_lock);
            // Taken under the lock but read outside it, so that ask never waits for a file.
            taken.swap(waiting);
        }
        // A request replaced between the wake and the swap leaves a second wake with nothing
        // waiting.
        if (!taken) continue;
        try {
            const outcome found =
                taken->beside ? subtitles::find_beside(taken->path, files) : subtitles::read_file(taken->path, files);
            for (const std::wstring& note : found.notes) utility::wdout << note << std::endl;
            deliver(taken->medium, found);
        } catch (const std::exception& error) {
            utility::wdout << L"Subtitles for " << taken->path << L" not read: " << error.what() << std::endl;
        }
    }
    return 0;
}
