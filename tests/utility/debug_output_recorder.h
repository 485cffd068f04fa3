// Records what other processes write to the debugger output, for tests
// that must see a child's trace lines. Only one reader can listen in a
// session, so a recorder first waits for any other (a parallel test, the
// reader tool) to let go, and stop() lets go again as soon as the test has
// what it needs.
#pragma once

#include "debug_output_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_utility {

class debug_output_recorder {
public:
    // How long to wait for another reader to finish.
    static const DWORD open_timeout_milliseconds = 120000;

    debug_output_recorder()
    {
        stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        receiver = std::thread(&debug_output_recorder::receive, this);
        std::unique_lock<std::mutex> hold(mutex);
        arrived.wait(hold, [this] { return opened; });
        EXPECT_TRUE(listening) << "another debugger output reader kept the buffer";
    }

    ~debug_output_recorder()
    {
        stop();
        ::CloseHandle(stop_event);
    }
    debug_output_recorder(const debug_output_recorder&) = delete;
    debug_output_recorder& operator=(const debug_output_recorder&) = delete;

    // Stops listening and gives the buffer back; what arrived stays.
    void stop()
    {
        ::SetEvent(stop_event);
        if (receiver.joinable()) receiver.join();
    }

    // The lines that process `id` wrote so far.
    std::vector<std::string> lines_of(DWORD id) const
    {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<std::string> result;
        for (const tools::debug_output_message& message : messages) {
            if (message.process_id != id) continue;
            for (const std::string& line : tools::split_debug_output(message.text)) result.push_back(line);
        }
        return result;
    }

    // Waits for a line of process `id` starting with `prefix`; "" when none came.
    std::string wait_for_line(DWORD id, const std::string& prefix, DWORD milliseconds) const
    {
        std::unique_lock<std::mutex> hold(mutex);
        std::string found;
        arrived.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] {
            for (const tools::debug_output_message& message : messages) {
                if (message.process_id != id) continue;
                for (const std::string& line : tools::split_debug_output(message.text)) {
                    if (line.compare(0, prefix.size(), prefix) == 0) {
                        found = line;
                        return true;
                    }
                }
            }
            return false;
        });
        return found;
    }

    bool listening = false;

private:
    // Opens, reads and closes on one thread: the reader's turn is a mutex.
    void receive()
    {
        const std::vector<HANDLE> stops(1, stop_event);
        bool ready = false;
        try {
            ready = channel.open(stops, open_timeout_milliseconds) == tools::debug_output_channel::wait_result::ready;
        } catch (const std::exception&) {
        }
        {
            std::lock_guard<std::mutex> hold(mutex);
            listening = ready;
            opened = true;
        }
        arrived.notify_all();
        if (!ready) return;
        tools::debug_output_message message;
        while (channel.receive(message, stops, INFINITE) == tools::debug_output_channel::wait_result::ready) {
            {
                std::lock_guard<std::mutex> hold(mutex);
                messages.push_back(message);
            }
            arrived.notify_all();
        }
        channel.close();
    }

    tools::debug_output_channel channel;
    bool opened = false;
    HANDLE stop_event = nullptr;
    std::thread receiver;
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<tools::debug_output_message> messages;
};

} // namespace test_utility
