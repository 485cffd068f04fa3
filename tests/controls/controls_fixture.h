// The controls over a window and a player core of the test's own: the core
// records what it is asked, the window routes its messages the way the
// player window does (the controls first, then its own handling, which
// records what reaches it).
#pragma once

#include "controls/player_controls.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace controls_test {

struct message_record {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// What the controls ask of the player core, recorded.
struct recording_player : player_link {
    dimensions size{320, 240};
    bool full = false;
    std::vector<float> volumes;
    std::vector<float> seeks;
    int toggles = 0;
    float scale = 1.0f;

    dimensions window_size() override { return size; }
    float display_scale() override { return scale; }
    bool full_screen() override { return full; }
    void set_volume(float volume) override { volumes.push_back(volume); }
    void seek_percent(float percent) override { seeks.push_back(percent); }
    void toggle_full_screen() override
    {
        ++toggles;
        full = !full;
    }
};

// The window's own handling: records the mouse, capture, command and key
// messages that reach it, unclaimed or forwarded by the controls.
class recording_owner : public message_handler {
public:
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        if (hook) hook(window, message, wparam, lparam);
        const bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
        const bool command = message == WM_COMMAND || message == WM_SYSCOMMAND;
        const bool key = message >= WM_KEYFIRST && message <= WM_KEYLAST;
        if (mouse || command || key || message == WM_CAPTURECHANGED || message >= WM_APP)
            received.push_back({message, wparam, lparam});
        if (message >= WM_APP) return static_cast<LRESULT>(message - WM_APP);
        if (mouse || command) return 0;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    // The WM_COMMAND and WM_SYSCOMMAND messages received, in order.
    std::vector<message_record> commands() const
    {
        std::vector<message_record> result;
        for (const message_record& r : received)
            if (r.message == WM_COMMAND || r.message == WM_SYSCOMMAND) result.push_back(r);
        return result;
    }

    std::vector<message_record> received;
    // Sees every message that reaches the window's own handling.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> hook;
};

class controls_window_fixture : public ::testing::Test {
protected:
    static constexpr int width = 320;
    static constexpr int height = 240;

    void SetUp() override
    {
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof(window_class);
        window_class.style = CS_DBLCLKS;
        window_class.lpfnWndProc = &controls_window_fixture::procedure;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        window_class.lpszClassName = L"controls test window";
        ::RegisterClassExW(&window_class);
        controls.reset(new player_controls(&player, &owner));
        window = ::CreateWindowExW(0, window_class.lpszClassName, L"controls test", WS_POPUP | WS_VISIBLE | WS_SYSMENU,
                                   0, 0, width, height, nullptr, nullptr, window_class.hInstance, nullptr);
        ASSERT_NE(nullptr, window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        test_support::handle_waiting_messages();
        owner.received.clear();
    }

    void TearDown() override
    {
        if (::GetCapture() == window) ::ReleaseCapture();
        if (window != nullptr) ::DestroyWindow(window);
        test_support::handle_waiting_messages();
        controls.reset();
    }

    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto* self = reinterpret_cast<controls_window_fixture*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
        if (self == nullptr || !self->controls) return ::DefWindowProcW(handle, message, wparam, lparam);
        // Windows of this or other programs appearing or going under the
        // pointer make the system queue moves of its own; only the test's
        // own moves are part of a test.
        if (message == WM_MOUSEMOVE && (wparam & posted_by_test) == 0) return 0;
        if (self->controls->wants_message(handle, message, wparam, lparam)) {
            self->claimed.push_back({message, wparam, lparam});
            return self->controls->message_proc(handle, message, wparam, lparam);
        }
        return self->owner.message_proc(handle, message, wparam, lparam);
    }

    // Marks the moves the test queues.
    static constexpr WPARAM posted_by_test = MK_XBUTTON2;

    // Queues a mouse message at (x, y) in window coordinates and handles it.
    // Outside a drag the controls judge a message by where the pointer was
    // when it was queued, so the window is first moved to put (x, y) under
    // the pointer.
    void mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        if (message == WM_MOUSEMOVE) keys |= posted_by_test;
        if (!controls->dragging_position && !controls->dragging_volume) {
            // Again if the pointer moved meanwhile (other programs share it).
            for (int attempt = 0; attempt < 10 && !under_pointer(x, y); ++attempt) {
                POINT cursor;
                ASSERT_TRUE(::GetCursorPos(&cursor));
                ASSERT_TRUE(::SetWindowPos(window, nullptr, cursor.x - x, cursor.y - y, 0, 0,
                                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
                test_support::handle_waiting_messages();
            }
            ASSERT_TRUE(under_pointer(x, y));
        }
        ASSERT_TRUE(::PostMessageW(window, message, keys, MAKELPARAM(x, y)));
        test_support::handle_waiting_messages();
    }

    bool under_pointer(int x, int y) const
    {
        POINT cursor;
        RECT r;
        return ::GetCursorPos(&cursor) && ::GetWindowRect(window, &r) && cursor.x - r.left == x && cursor.y - r.top == y;
    }

    void click(int x, int y)
    {
        mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, x, y);
    }

    // Frames without a device: the fade and the layout, as each frame runs them.
    void frames(int count, POINT pointer)
    {
        controls->mouse_position = pointer;
        for (int i = 0; i < count; ++i) {
            controls->set_scale(player.display_scale());
            controls->update_layout();
        }
    }

    // Ten frames with the pointer in the bottom band show both bands.
    void show_bands() { frames(10, {10, height - 10}); }

    bool was_claimed(UINT message) const
    {
        for (const message_record& r : claimed)
            if (r.message == message) return true;
        return false;
    }

    recording_player player;
    recording_owner owner;
    std::unique_ptr<player_controls> controls;
    HWND window = nullptr;
    std::vector<message_record> claimed;
};

} // namespace controls_test
