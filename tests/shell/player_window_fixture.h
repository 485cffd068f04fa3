// A real player core with its window created and shown, as start-up makes
// it; by default without a scene or device. Destroying the fixture destroys
// the window the way closing does.
#pragma once

#include "player/tolvik.h"
#include "support/message_pump.h"
#include "support/player_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell_test {

// The window's rectangle on the screen.
inline RECT window_rect(HWND h)
{
    RECT r = {};
    ::GetWindowRect(h, &r);
    return r;
}

class player_window_test : public testing::Test {
protected:
    player_window_test() : player_window_test(test_support::player_harness::core_only) {}
    explicit player_window_test(test_support::player_harness::parts parts)
        : harness(parts), player(harness.player()), main(player.main_window)
    {
        if (main.handle == nullptr) main.create_window();
        handle = main.handle;
    }

    test_support::player_harness harness;
    tolvik& player;
    player_window& main;
    HWND handle = nullptr;
};

// With the scene and the Direct3D device as well, as a player that loads
// media has them: opening a medium loads it on the message thread.
class loading_window_test : public player_window_test {
protected:
    loading_window_test() : player_window_test(test_support::player_harness::with_device) {}
};

// Sees every message before the window does, claims none.
class message_watch : public message_handler {
public:
    explicit message_watch(const tolvik& p) : player(p) {}
    bool wants_message(HWND, UINT message, WPARAM wparam, LPARAM) override
    {
        if (message == WM_GETMINMAXINFO) full_screen_at_minmax.push_back(player.full_screen);
        if (message == WM_SIZE) sizes.push_back(wparam);
        if (message == WM_ENTERSIZEMOVE) ++enter_size_move;
        if (message == WM_EXITSIZEMOVE) ++exit_size_move;
        return false;
    }
    LRESULT message_proc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    const tolvik& player;
    std::vector<bool> full_screen_at_minmax;
    std::vector<WPARAM> sizes;
    int enter_size_move = 0;
    int exit_size_move = 0;
};

// The thread's cursor display count, read without changing it.
inline int cursor_display_count()
{
    const int count = ::ShowCursor(FALSE) + 1;
    ::ShowCursor(TRUE);
    return count;
}

} // namespace shell_test
