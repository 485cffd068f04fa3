// A real player core for tests, brought up the way the program brings its
// own up (OLE, the core with its threads and graph manager, and, unless
// asked for less, its window and scene), and optionally its Direct3D
// device, all on the test's thread. No message loop runs. The core's type is
// a parameter: a test's own core derives from tolvik.
//
//   test_support::player_harness harness;                   // a tolvik
//   test_support::basic_player_harness<core_of_mine> mine;   // a derived core
#pragma once

#include "player/player_bring_up.h"
#include "player/tolvik.h"

#include <chrono>
#include <string>

namespace test_support {

// What a test does with a brought-up core, whatever its type: the waits,
// the loads, and at the end closing the window as the user does.
class player_driver {
public:
    enum parts { core_only, with_window, with_device };

    // Makes the Direct3D object and device when asked for them.
    player_driver(tolvik& player, parts what);
    // Destroying the window brings the player back to unloaded, as closing
    // does; what that leaves queued is handled.
    ~player_driver();
    player_driver(const player_driver&) = delete;
    player_driver& operator=(const player_driver&) = delete;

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
    // Waits (pumping) for the presenter's next frame copy after now: the
    // frame event, which the test makes (no render thread runs), is reset
    // first and waited for.
    bool next_frame(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    tolvik& driven;
};

template <class core_type = tolvik>
class basic_player_harness : private player_bring_up<core_type>, public player_driver {
public:
    explicit basic_player_harness(parts what = with_device)
        : player_bring_up<core_type>(what == core_only ? bring_up::core_only : bring_up::with_window),
          player_driver(player_bring_up<core_type>::player(), what)
    {
    }

    core_type& player() { return player_bring_up<core_type>::player(); }
};

using player_harness = basic_player_harness<>;

} // namespace test_support
