// Real mouse input: clicks, drags and the pointer's position. These tests
// run alone (a window of another process coming to the front would take
// the mouse capture away in the middle of a drag).
#include "shell/hdrop_data_object.h"
#include "shell/player_window_fixture.h"
#include "support/message_pump.h"
#include "support/test_media.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using shell_test::message_watch;
using shell_test::loading_window_test;
using shell_test::player_window_test;
using shell_test::window_rect;

// Makes `position` the current message position, as if the last message
// retrieved had been sent with the cursor there.
void set_message_position(HWND h, POINT position)
{
    ::SetCursorPos(position.x, position.y);
    ::PostMessageW(h, WM_NULL, 0, 0);
    // The message position is that of the last message GetMessageW retrieved, so moving the cursor
    // does not change it by itself. The posted WM_NULL makes sure there is a message to retrieve;
    // with an empty queue the call would block.
    MSG message;
    ::GetMessageW(&message, h, WM_NULL, WM_NULL);
}

// Real mouse input at screen position (x, y), through the system's queue.
void mouse_input(DWORD flags, int x, int y)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary monitor. On a screen 1920 wide, x =
    // 960 becomes 960 * 65535 / 1919 = 32784. The division drops the fraction, so the pointer may
    // land slightly off; the drag test reads its place back with GetCursorPos.
    input.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    // MOUSEEVENTF_MOVE goes with the button flags too, so a press or release happens at (x, y) and
    // not wherever the pointer was. With flags of 0 the input is a plain move.
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    ASSERT_EQ(1u, ::SendInput(1, &input, sizeof(input)));
}

// Handles this thread's messages for a while (input arrives asynchronously).
void pump(int milliseconds = 100)
{
    test_support::pump_for(std::chrono::milliseconds(milliseconds));
}

// Moves the pointer to (x, y) in steps short enough that a window dragged
// along keeps the pointer over it.
void move_pointer_along(int x, int y)
{
    POINT at;
    ::GetCursorPos(&at);
    // At most 200 pixels a step on the longer axis: 500 pixels give 1 + 500 / 200 = 3 steps. No
    // distance at all still gives one step, which keeps the divisor below from being zero.
    const int steps = 1 + (std::max(std::abs(x - at.x), std::abs(y - at.y)) / 200);
    for (int i = 1; i <= steps; ++i) {
        // Worked out from the start and not from the last point, so rounding does not add up and
        // the last step, i == steps, is exactly (x, y).
        mouse_input(0, at.x + (x - at.x) * i / steps, at.y + (y - at.y) * i / steps);
        // The window belongs to this thread, so it can follow only while messages are handled
        // here; without the pause the pointer would run ahead of it.
        pump(15);
    }
    pump(40);
}

// Keeps the window above any other while real input is sent to it.
void raise_above_others(HWND h)
{
    ::SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TEST_F(player_window_test, a_click_that_does_not_move_starts_no_drag)
{
    raise_above_others(handle);
    message_watch watch(player);
    main.attach(&watch);
    const RECT start = window_rect(handle);
    mouse_input(0, start.left + 200, start.top + 200);
    mouse_input(MOUSEEVENTF_LEFTDOWN, start.left + 200, start.top + 200);
    mouse_input(MOUSEEVENTF_LEFTUP, start.left + 200, start.top + 200);
    pump();
    EXPECT_FALSE(main.dragging);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(0, watch.enter_size_move);
    const RECT now = window_rect(handle);
    EXPECT_TRUE(::EqualRect(&start, &now));
}


TEST_F(player_window_test, a_drag_moves_the_window_with_the_cursor_and_snaps_it)
{
    raise_above_others(handle);
    message_watch watch(player);
    main.attach(&watch);
    const RECT start = window_rect(handle);
    // Button down at client (50, 40); the drag is detected once the mouse
    // has left the drag rectangle, and the window is held where the cursor is then.
    mouse_input(0, start.left + 50, start.top + 40);
    mouse_input(MOUSEEVENTF_LEFTDOWN, start.left + 50, start.top + 40);
    mouse_input(0, start.left + 250, start.top + 240);
    pump();
    ASSERT_TRUE(main.dragging);
    EXPECT_EQ(handle, ::GetCapture());
    POINT cursor;
    ::GetCursorPos(&cursor);
    // The offset is about (250, 240), where the cursor was when the drag was detected, and not the
    // (50, 40) of the press.
    EXPECT_EQ(cursor.x - start.left, main.grab_offset.x);
    EXPECT_EQ(cursor.y - start.top, main.grab_offset.y);
    EXPECT_EQ(1, watch.enter_size_move);

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    struct move_case {
        const char* name;
        POINT top_left;  // where the cursor puts the window's corner
        POINT expected;
    };
    // A distance of 24 pixels snaps and 25 does not. For the right and bottom edges the distance
    // is that of the window's far edge, hence the 640 and 480 taken off.
    const move_case moves[] = {
        {"free", {work.left + 300, work.top + 200}, {work.left + 300, work.top + 200}},
        {"24 px from the left", {work.left + 24, work.top + 200}, {work.left, work.top + 200}},
        {"25 px from the left", {work.left + 25, work.top + 200}, {work.left + 25, work.top + 200}},
        {"24 px from the top", {work.left + 300, work.top + 24}, {work.left + 300, work.top}},
        {"25 px from the top", {work.left + 300, work.top + 25}, {work.left + 300, work.top + 25}},
        {"24 px from the bottom right", {work.right - 640 - 24, work.bottom - 480 - 24}, {work.right - 640, work.bottom - 480}},
        {"25 px from the bottom right", {work.right - 640 - 25, work.bottom - 480 - 25},
         {work.right - 640 - 25, work.bottom - 480 - 25}},
    };
    for (const move_case& m : moves) {
        SCOPED_TRACE(m.name);
        // Adding the grab offset turns the wanted corner into a pointer position: corner (300,
        // 200) with offset (250, 240) needs the pointer at (550, 440).
        move_pointer_along(m.top_left.x + main.grab_offset.x, m.top_left.y + main.grab_offset.y);
        const RECT now = window_rect(handle);
        EXPECT_EQ(m.expected.x, now.left);
        EXPECT_EQ(m.expected.y, now.top);
        EXPECT_EQ(640, now.right - now.left);
    }

    mouse_input(MOUSEEVENTF_LEFTUP, work.left + 400, work.top + 300);
    pump();
    EXPECT_FALSE(main.dragging);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(1, watch.exit_size_move);
}


TEST_F(player_window_test, no_drag_starts_in_full_screen)
{
    raise_above_others(handle);
    // The press and move below are those that start a drag in the test above; the flag alone makes
    // the difference.
    player.full_screen = true;
    const RECT start = window_rect(handle);
    mouse_input(0, start.left + 50, start.top + 40);
    mouse_input(MOUSEEVENTF_LEFTDOWN, start.left + 50, start.top + 40);
    mouse_input(0, start.left + 250, start.top + 240);
    pump();
    EXPECT_FALSE(main.dragging);
    EXPECT_EQ(nullptr, ::GetCapture());
    mouse_input(MOUSEEVENTF_LEFTUP, start.left + 250, start.top + 240);
    pump();
    const RECT now = window_rect(handle);
    EXPECT_TRUE(::EqualRect(&start, &now));
    player.full_screen = false;
}


TEST_F(player_window_test, a_system_move_snaps_at_24_pixels_and_not_at_25)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    main.grab_offset = POINT{30, 20};
    for (int distance : {24, 25}) {
        SCOPED_TRACE(distance);
        // Taking grab_offset from this position gives the corner (work.left + distance, work.top +
        // 300). The rectangle sent is the one the window has now, so the expected corner has to
        // come from the cursor and the offset.
        set_message_position(handle, POINT{work.left + distance + 30, work.top + 300 + 20});
        RECT r = window_rect(handle);
        EXPECT_EQ(TRUE, ::SendMessageW(handle, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&r)));
        EXPECT_EQ(distance < 25 ? work.left : work.left + distance, r.left);
        EXPECT_EQ(work.top + 300, r.top);
        EXPECT_EQ(640, r.right - r.left);
    }
}

TEST_F(player_window_test, a_drag_ends_when_the_capture_is_taken_away)
{
    message_watch watch(player);
    main.attach(&watch);
    HWND other = ::CreateWindowExW(0, L"Static", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    struct capture_case {
        const char* name;
        HWND next_capture;
        bool still_dragging;
    };
    const capture_case cases[] = {
        {"captured again by the window itself", handle, true},
        {"taken by another window", other, false},
        {"released by somebody else", nullptr, false},
    };
    for (const capture_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drag is set up by hand, flag and capture, as an earlier case may have ended it. The
        // counter is cleared after that, so it counts this case alone.
        main.dragging = true;
        ::SetCapture(handle);
        watch.exit_size_move = 0;
        if (c.next_capture != nullptr)
            ::SetCapture(c.next_capture);
        else
            ::ReleaseCapture();
        // The flag must be right as soon as the capture call returns; the end of the move is
        // looked for only after the waiting messages have been handled.
        EXPECT_EQ(c.still_dragging, main.dragging);
        test_support::handle_waiting_messages();
        EXPECT_EQ(c.still_dragging ? 0 : 1, watch.exit_size_move);
    }
    ::ReleaseCapture();
    main.dragging = false;
    ::DestroyWindow(other);
}

// Lets go at once: the drop happens wherever the pointer is.
class releasing_source : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** result) override
    {
        if (id == IID_IUnknown || id == IID_IDropSource) {
            *result = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the object lives on the test's stack and is not deleted through Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override
    {
        if (escape) return DRAGDROP_S_CANCEL;
        // The first question is answered with S_OK and the second with a drop, so the drag goes on
        // for one round before it is let go.
        return ++asked > 1 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override
    {
        feedback = effect;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    int asked = 0;
    // Cannot be mistaken for DROPEFFECT_NONE, which is 0: if it is still here after the drag,
    // GiveFeedback was not called.
    DWORD feedback = 0xFFFFFFFF;
};

TEST_F(loading_window_test, a_file_dropped_on_the_window_through_ole_opens)
{
    raise_above_others(handle);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring file = test_support::media_path(L"clip_640x480_25.avi");
    const std::wstring folder = std::wstring(temp) + L"tolvik-ole-drop-folder";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const RECT r = window_rect(handle);
    ::SetCursorPos(r.left + 300, r.top + 200);
    pump(50);

    struct ole_case {
        const char* name;
        std::wstring path;
        DWORD effect;
        bool opens;
    };
    // The order matters: both cases share one playlist, and the folder must be seen to leave it
    // empty before the file adds its one entry.
    const ole_case cases[] = {
        // A folder is taken; this one holds no media, so nothing opens.
        {"an empty folder", folder, DROPEFFECT_COPY, false},
        {"a file", file, DROPEFFECT_COPY, true},
    };
    for (const ole_case& c : cases) {
        SCOPED_TRACE(c.name);
        IDataObjectPtr data(new shell_test::hdrop_data_object({c.path}));
        releasing_source source;
        DWORD effect = 0xFFFFFFFF;
        // The source allows a move as well, and the window must still choose copy.
        const HRESULT hr = ::DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
        EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
        EXPECT_EQ(c.effect, effect);
        EXPECT_EQ(c.effect, source.feedback) << "what the window offered while over it";
        EXPECT_EQ(c.opens ? 1u : 0u, player.playlist.size());
    }
    ASSERT_FALSE(player.playlist.empty());
    EXPECT_EQ(file, player.playlist.front());
    player.send_event(player_event::rwnd);  // let the queued load and play pass
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace
