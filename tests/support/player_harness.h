// A real player core for tests: OLE, the core with its threads and graph
// manager, and (optionally) its window, scene and Direct3D device, made the
// way start-up makes them, on the test's thread. No message loop runs.
#pragma once

#include "player/tolvik.h"

#include <chrono>
#include <memory>

namespace test_support {

class player_harness {
public:
    enum parts { core_only, with_window, with_device };
    explicit player_harness(parts what = with_device);
    ~player_harness();
    player_harness(const player_harness&) = delete;
    player_harness& operator=(const player_harness&) = delete;

    tolvik& player() { return *core; }
    // Waits (pumping this thread's messages) until the state is reached.
    bool wait_for_state(player_state s, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Loads a test medium through the queue, as opening does, and waits for `stopped`.
    bool load(const std::wstring& path);
    // Plays `path`, drops the device and moves on to the next entry (`path`
    // again): the reload fails before the graph's interfaces are taken, and
    // the player is left stopped without them. False when that is not reached.
    bool move_into_a_failed_reload(const std::wstring& path);
    // Pumps this thread's messages for the given time.
    void pump(std::chrono::milliseconds duration);

private:
    bool ole;
    std::unique_ptr<tolvik> core;
};

} // namespace test_support
