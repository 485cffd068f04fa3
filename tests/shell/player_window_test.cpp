/*
 * Sends messages straight to a real player window and checks its replies, its size and place, the
 * full-screen state and the cursor's display count. SendMessageW returns after the window's
 * handler has run, so most checks follow at once, while refits of the window need the waiting
 * messages handled first. Fields that the handlers read, such as zoom_mode, video_size and
 * full_screen, are often set directly to reach a state in one step. The cursor tests set
 * last_activity back instead of waiting, and some replace pointer_reader so that the display's own
 * pointer has no say.
 */
#include "shell/player_window_fixture.h"

#include "resource.h"
#include "shell/cursor_visibility.h"
#include "shell/window_geometry.h"
#include "controls/player_controls.h"
#include "render/player_scene.h"
#include "support/debug_capture.h"
#include "support/message_pump.h"
#include "utility/scoped_lock.h"

#include <windowsx.h>

#include <cmath>
#include <functional>


#include <string>
#include <vector>

namespace {

using shell_test::cursor_display_count;
using shell_test::loading_window_test;
using shell_test::player_window_test;
using shell_test::window_rect;
using shell_test::message_watch;

std::wstring window_text(HWND h)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(h, text, 512);
    return text;
}

TEST_F(player_window_test, is_created_frameless_at_100_100_with_the_title_and_the_drop_target)
{
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(L"<(@) tolvik (@)>", main.title);
    EXPECT_EQ(main.title, window_text(handle));
    wchar_t class_name[64] = {};
    ::GetClassNameW(handle, class_name, 64);
    EXPECT_STREQ(L"tolvik class", class_name);

    const LONG_PTR style = ::GetWindowLongPtrW(handle, GWL_STYLE);
    // The sizing frame is in the style although it takes no room: the client area checked below is
    // as large as the window.
    EXPECT_EQ(WS_THICKFRAME | WS_SYSMENU, style & (WS_THICKFRAME | WS_SYSMENU));
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(::GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_COMPOSITED);

    const RECT bounds = window_rect(handle);
    EXPECT_EQ(100, bounds.left);
    EXPECT_EQ(100, bounds.top);
    EXPECT_EQ(640, bounds.right - bounds.left);
    EXPECT_EQ(480, bounds.bottom - bounds.top);
    // No non-client area: the client area is the whole window.
    RECT client = {};
    ::GetClientRect(handle, &client);
    EXPECT_EQ(640, client.right);
    EXPECT_EQ(480, client.bottom);

    ASSERT_TRUE(main.drop);
    // A window takes one drop target, so the refusal of a second registration proves that the
    // first was made.
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, ::RegisterDragDrop(handle, main.drop));
    EXPECT_NE(nullptr, main.context_menu);
    EXPECT_NE(nullptr, main.filters_menu);
    EXPECT_EQ(0, ::GetMenuItemCount(main.filters_menu));
}

TEST_F(player_window_test, borders_resize_only_in_the_free_zoom_and_never_in_full_screen)
{
    // WM_NCHITTEST takes screen coordinates, so the points below are offsets from this rectangle:
    // one at a corner, one on the bottom border away from the corners, one well inside.
    const RECT r = window_rect(handle);
    struct zoom_case {
        int zoom;
        bool full_screen;
        LRESULT corner;
        LRESULT edge;
    };
    const zoom_case cases[] = {
        {ID_ZOOM_FREE, false, HTTOPLEFT, HTBOTTOM},
        {ID_ZOOM_FREE, true, HTCLIENT, HTCLIENT},
        {ID_ZOOM_50, false, HTCLIENT, HTCLIENT},
        {ID_ZOOM_100, false, HTCLIENT, HTCLIENT},
        {ID_ZOOM_200, false, HTCLIENT, HTCLIENT},
    };
    for (const zoom_case& c : cases) {
        SCOPED_TRACE(c.zoom);
        // Set directly and not through the player's methods, so the window is not resized and the
        // rectangle read above stays right.
        player.zoom_mode = c.zoom;
        player.full_screen = c.full_screen;
        EXPECT_EQ(c.corner, ::SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(r.left + 2, r.top + 1)));
        EXPECT_EQ(c.edge, ::SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(r.left + 300, r.bottom - 3)));
        EXPECT_EQ(HTCLIENT, ::SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(r.left + 300, r.top + 200)));
    }
    player.full_screen = false;
}

TEST_F(player_window_test, the_system_menu_follows_the_full_screen_state)
{
    struct item_case {
        UINT command;
        bool greyed_windowed;
        bool greyed_full_screen;
    };
    const item_case items[] = {
        {SC_RESTORE, true, false}, {SC_MOVE, false, true},     {SC_SIZE, false, true},
        {SC_MINIMIZE, false, false}, {SC_MAXIMIZE, false, true}, {SC_CLOSE, false, false},
    };
    HMENU system_menu = ::GetSystemMenu(handle, FALSE);
    ASSERT_NE(nullptr, system_menu);
    // Windowed comes twice, so that leaving full screen must also enable again what it had greyed.
    for (bool full_screen : {false, true, false}) {
        player.full_screen = full_screen;
        ::SendMessageW(handle, WM_INITMENU, reinterpret_cast<WPARAM>(system_menu), 0);
        for (const item_case& item : items) {
            SCOPED_TRACE(testing::Message() << std::hex << item.command << (full_screen ? " full screen" : " windowed"));
            const UINT state = ::GetMenuState(system_menu, item.command, MF_BYCOMMAND);
            // GetMenuState gives -1 for a missing item, and as that has each bit set, the item
            // would otherwise pass for greyed.
            ASSERT_NE(static_cast<UINT>(-1), state);
            EXPECT_EQ(full_screen ? item.greyed_full_screen : item.greyed_windowed, (state & MF_GRAYED) != 0);
        }
    }
    player.full_screen = false;
}

// WM_GETMINMAXINFO arrives during the maximising and its answer depends on full_screen: the whole
// monitor with it, a size inside the work area without. Setting the flag after the resize would
// therefore give the wrong maximised size.
TEST_F(player_window_test, maximise_sets_full_screen_before_the_size_changes_and_restore_clears_it)
{
    message_watch watch(player);
    main.attach(&watch);

    ::SendMessageW(handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(player.full_screen);
    EXPECT_TRUE(::IsZoomed(handle));
    ASSERT_FALSE(watch.full_screen_at_minmax.empty());
    for (bool seen : watch.full_screen_at_minmax) EXPECT_TRUE(seen);
    ASSERT_FALSE(watch.sizes.empty());
    EXPECT_EQ(static_cast<WPARAM>(SIZE_MAXIMIZED), watch.sizes.back());
    // The maximised window covers the whole monitor.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT maximised = window_rect(handle);
    EXPECT_EQ(monitor.rcMonitor.right - monitor.rcMonitor.left, maximised.right - maximised.left);
    EXPECT_EQ(monitor.rcMonitor.bottom - monitor.rcMonitor.top, maximised.bottom - maximised.top);
    EXPECT_EQ(maximised.right - maximised.left, player.window_size.width);
    // The cursor timer runs while maximised (killing it finds it).
    EXPECT_TRUE(::KillTimer(handle, cursor_timer));
    ::SetTimer(handle, cursor_timer, 1000, nullptr);

    // Forgets the sizes of the maximising, so that back() below can only come from the restore.
    watch.sizes.clear();
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(player.full_screen);
    EXPECT_FALSE(::IsZoomed(handle));
    ASSERT_FALSE(watch.sizes.empty());
    EXPECT_EQ(static_cast<WPARAM>(SIZE_RESTORED), watch.sizes.back());
    // The timer was set again above after the test had killed it, so a KillTimer that finds none
    // here shows that the window stopped it itself.
    EXPECT_FALSE(::KillTimer(handle, cursor_timer)) << "stopped on leaving the maximised state";
    const RECT restored = window_rect(handle);
    EXPECT_EQ(640, restored.right - restored.left);

    // A double click toggles between the two.
    ::SendMessageW(handle, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(player.full_screen);
    EXPECT_TRUE(::IsZoomed(handle));
    ::SendMessageW(handle, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(player.full_screen);
    EXPECT_FALSE(::IsZoomed(handle));
}

// The pointer resting over the picture, wherever the display's pointer is.
pointer_state resting_over_picture(HWND) { return pointer_state{{7, 7}, true, false}; }

TEST_F(player_window_test, in_full_screen_the_cursor_hides_after_more_than_three_idle_seconds)
{
    main.pointer_reader = resting_over_picture;
    player.full_screen = true;
    const LONGLONG second = performance_frequency();
    struct idle_case {
        double seconds;
        bool hidden;
    };
    // The results fit an idle time counted in whole seconds: 3.9 counts as 3, which is not more
    // than 3, and 4.1 counts as 4.
    const idle_case cases[] = {{0.5, false}, {2.5, false}, {3.9, false}, {4.1, true}, {6.0, true}};
    for (const idle_case& c : cases) {
        SCOPED_TRACE(c.seconds);
        show_cursor();
        // The last activity is moved into the past, so no real time has to pass. At 10000000 ticks
        // a second, 2.5 seconds are 25000000 ticks.
        main.last_activity = performance_counter() - static_cast<LONGLONG>(c.seconds * second);
        ::SendMessageW(handle, WM_TIMER, cursor_timer, 0);
        // The system shows the cursor while this count is zero or more.
        EXPECT_EQ(c.hidden, cursor_display_count() < 0);
    }

    // A wheel or button message shows it again and restarts the idle time.
    main.last_activity = 0;
    ::SendMessageW(handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(300, 300));
    EXPECT_GE(cursor_display_count(), 0);
    EXPECT_LT(performance_counter() - main.last_activity, second);
    player.full_screen = false;
}

// Idle for five seconds in full screen, the cursor still shows wherever the
// pointer does not rest over the picture; back over the picture it hides.
TEST_F(player_window_test, in_full_screen_the_cursor_shows_over_menus_dialogues_and_drags)
{
    player.full_screen = true;
    const LONGLONG second = performance_frequency();
    struct place_case {
        const char* name;
        pointer_state pointer;
    };
    // After the position, the first flag says that the pointer is over the picture and the second
    // that a menu or a drag is under way. Of the combinations tested, only true followed by false
    // lets the timer hide the cursor.
    const place_case places[] = {
        {"over a menu", {{7, 7}, false, true}},
        {"over a dialogue, the picture disabled", {{7, 7}, false, false}},
        {"a drag held still over the picture", {{7, 7}, true, true}},
    };
    for (const place_case& p : places) {
        SCOPED_TRACE(p.name);
        main.pointer_reader = [&p](HWND) { return p.pointer; };
        // Hidden beforehand, so that the timer has to show it and not merely leave it alone.
        hide_cursor();
        main.last_activity = performance_counter() - 5 * second;
        ::SendMessageW(handle, WM_TIMER, cursor_timer, 0);
        EXPECT_GE(cursor_display_count(), 0);
        // ShowCursor adds to a count, so showing twice would give 1, and the next single hide
        // would leave the cursor visible.
        EXPECT_EQ(0, cursor_display_count()) << "shown once, not piled up";
    }
    // Also takes the lambda out of the window, as it refers to the table of this test.
    main.pointer_reader = resting_over_picture;
    main.last_activity = performance_counter() - 5 * second;
    ::SendMessageW(handle, WM_TIMER, cursor_timer, 0);
    EXPECT_LT(cursor_display_count(), 0);
    show_cursor();
    player.full_screen = false;
}

// The same with the window's real pointer reading, wherever the display's
// pointer is: inside the window's own menu loop, under a modal dialogue
// (which disables the window) and while the window holds the capture the
// timer never hides the cursor, and a menu or dialogue that starts shows it.
TEST_F(player_window_test, the_cursor_timer_sees_the_windows_own_menus_dialogues_and_capture)
{
    player.full_screen = true;
    const LONGLONG second = performance_frequency();
    // Pretends five idle seconds, lets the timer handler decide and gives the display count after
    // it.
    auto tick_idle = [&] {
        main.last_activity = performance_counter() - 5 * second;
        ::SendMessageW(handle, WM_TIMER, cursor_timer, 0);
        return cursor_display_count();
    };

    // Static: the window routes its last messages through it when the
    // fixture destroys it.
    static struct menu_hook : message_handler {
        std::function<void(UINT, WPARAM, LPARAM)> hook;
        bool wants_message(HWND, UINT message, WPARAM wparam, LPARAM lparam) override
        {
            if (hook) hook(message, wparam, lparam);
            // Claiming nothing leaves the handling to the window, whose reactions are what is
            // tested.
            return false;
        }
        LRESULT message_proc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    } watch;
    main.attach(&watch);
    int idles = 0;
    int shown_at_start = -1;
    int after_tick = -1;
    bool deactivated = false;
    watch.hook = [&](UINT message, WPARAM wparam, LPARAM) {
        // The loss of activation is noted because it can end the menu early; the loop below then
        // makes another try.
        if ((message == WM_ACTIVATE && LOWORD(wparam) == WA_INACTIVE) || (message == WM_ACTIVATEAPP && !wparam))
            deactivated = true;
        // WM_ENTERIDLE with MSGF_MENU comes when the open menu waits for input, so the menu loop
        // is running for certain. The count goes up for such messages alone, and only the first of
        // a try is acted on.
        if (message != WM_ENTERIDLE || wparam != MSGF_MENU || idles++ != 0) return;
        shown_at_start = cursor_display_count();
        after_tick = tick_idle();
        ::EndMenu();
    };
    HMENU popup = ::GetSubMenu(main.context_menu, 0);
    ASSERT_NE(nullptr, popup);
    // Another program's window taking the foreground (another test's, on the
    // shared display) can end the menu before it idles: only such a try is
    // made again.
    for (int attempt = 0; attempt < 5 && (attempt == 0 || idles == 0 || deactivated); ++attempt) {
        idles = 0;
        deactivated = false;
        ::SetForegroundWindow(handle);
        hide_cursor();
        ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 200, 200, 0, handle, nullptr);
    }
    // The hook refers to locals of this test but lives in a static object, so it has to go before
    // they do.
    watch.hook = nullptr;
    ASSERT_GT(idles, 0) << "the menu ran";
    EXPECT_GE(shown_at_start, 0) << "a menu that starts shows the cursor";
    EXPECT_GE(after_tick, 0) << "the timer inside the menu";

    // Hidden again, so that the disabling itself must show it; no timer message is sent in
    // between.
    hide_cursor();
    ::EnableWindow(handle, FALSE);
    EXPECT_GE(cursor_display_count(), 0) << "a dialogue that disables the window shows the cursor";
    EXPECT_GE(tick_idle(), 0) << "the timer under a dialogue";
    ::EnableWindow(handle, TRUE);

    ::SetCapture(handle);
    EXPECT_GE(tick_idle(), 0) << "the timer during a drag";
    ::ReleaseCapture();
    show_cursor();
    player.full_screen = false;
}

// The system also sends WM_MOUSEMOVE when the pointer has not moved, for instance after windows
// change beneath it. Counting that as activity could keep the cursor from hiding.
TEST_F(player_window_test, a_mouse_move_to_the_same_place_is_not_activity)
{
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(123, 45));
    // A mark that a real reading of the counter would hardly give, so an update can be seen.
    main.last_activity = 1;
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(123, 45));
    EXPECT_EQ(1, main.last_activity);
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(124, 45));
    EXPECT_NE(1, main.last_activity);
    // A move starts the watch for leaving, and WM_MOUSELEAVE ends it, so the next move has to ask
    // again.
    EXPECT_TRUE(main.tracking_mouse_leave);
    ::SendMessageW(handle, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(main.tracking_mouse_leave);
}

// The cursor timer stops with the maximised state, so a cursor left hidden here would stay so
// until the next activity.
TEST_F(player_window_test, leaving_the_maximised_state_shows_the_cursor)
{
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    hide_cursor();
    ASSERT_LT(cursor_display_count(), 0);
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_GE(cursor_display_count(), 0);
}

TEST_F(player_window_test, full_screen_comes_back_from_minimised_and_activity_always_shows_the_cursor)
{
    main.pointer_reader = resting_over_picture;
    const LONGLONG second = performance_frequency();
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(::IsZoomed(handle));
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(::IsIconic(handle));
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(::IsZoomed(handle)) << "the system brings a minimised full screen back maximised";
    // SC_RESTORE has two meanings in this test: from minimised it leads back to full screen and
    // must keep the flag, while from the maximised window, further down, it ends full screen.
    EXPECT_TRUE(player.full_screen);

    // Idle in full screen: the timer hides the cursor, a move shows it.
    main.last_activity = performance_counter() - 5 * second;
    ::SendMessageW(handle, WM_TIMER, cursor_timer, 0);
    ASSERT_LT(cursor_display_count(), 0);
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(211, 97));
    EXPECT_GE(cursor_display_count(), 0);

    // However the window came to leave full screen with the cursor hidden,
    // activity shows it; and showing it again does not pile up the count.
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_FALSE(player.full_screen);
    hide_cursor();
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(212, 98));
    // Exactly 0 and not merely at least 0, which also rules out a count that was raised twice.
    EXPECT_EQ(0, cursor_display_count());
    ::SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(212, 98));
    EXPECT_EQ(0, cursor_display_count());
}

TEST_F(player_window_test, resizing_keeps_the_display_aspect_at_every_edge)
{
    // Original AR: the display aspect is the video's own, here 16:9.
    player.video_size = dimensions{1280, 720};
    struct edge_case {
        const char* name;
        WPARAM edge;
        RECT proposed;
        RECT expected;
    };
    // At an edge the dragged side sets its own dimension and the other follows: 640 wide gives 640
    // * 9 / 16 = 360 high, so the bottom is 100 + 360 = 460. At a corner the larger size wins: 400
    // x 450 becomes 800 x 450, as 450 * 16 / 9 = 800. The opposite corner stays in place, so a top
    // left drag with the bottom at 800 and a height of 450 puts the top at 350.
    const edge_case cases[] = {
        {"right", WMSZ_RIGHT, {100, 100, 740, 300}, {100, 100, 740, 460}},
        {"left", WMSZ_LEFT, {100, 100, 740, 300}, {100, 100, 740, 460}},
        {"bottom", WMSZ_BOTTOM, {100, 100, 300, 460}, {100, 100, 740, 460}},
        {"top", WMSZ_TOP, {100, 100, 300, 460}, {100, 100, 740, 460}},
        {"bottom right, wider than 16:9", WMSZ_BOTTOMRIGHT, {0, 0, 800, 300}, {0, 0, 800, 450}},
        {"bottom right, narrower than 16:9", WMSZ_BOTTOMRIGHT, {0, 0, 400, 450}, {0, 0, 800, 450}},
        {"bottom left, wider", WMSZ_BOTTOMLEFT, {0, 0, 800, 300}, {0, 0, 800, 450}},
        {"bottom left, narrower", WMSZ_BOTTOMLEFT, {1000, 0, 1400, 450}, {600, 0, 1400, 450}},
        {"top left, wider", WMSZ_TOPLEFT, {0, 500, 800, 800}, {0, 350, 800, 800}},
        {"top left, narrower", WMSZ_TOPLEFT, {1000, 0, 1400, 450}, {600, 0, 1400, 450}},
        {"top right, wider", WMSZ_TOPRIGHT, {0, 500, 800, 800}, {0, 350, 800, 800}},
        {"top right, narrower", WMSZ_TOPRIGHT, {0, 0, 400, 450}, {0, 0, 800, 450}},
        {"exactly 16:9 at a corner", WMSZ_BOTTOMRIGHT, {0, 0, 1600, 900}, {0, 0, 1600, 900}},
        {"an unknown edge code", 9, {0, 0, 123, 45}, {0, 0, 123, 45}},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.name);
        // WM_SIZING is answered by changing the rectangle in place, so the handler gets a copy.
        RECT r = c.proposed;
        EXPECT_EQ(TRUE, ::SendMessageW(handle, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r)));
        EXPECT_EQ(c.expected.left, r.left);
        EXPECT_EQ(c.expected.top, r.top);
        EXPECT_EQ(c.expected.right, r.right);
        EXPECT_EQ(c.expected.bottom, r.bottom);
    }
}

TEST_F(player_window_test, the_size_limits_follow_the_display_aspect_and_full_screen)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG mw = monitor.rcMonitor.right - monitor.rcMonitor.left;
    const LONG mh = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
    const LONG aw = monitor.rcWork.right - monitor.rcWork.left;
    const LONG ah = monitor.rcWork.bottom - monitor.rcWork.top;
    ASSERT_GT(aw, ah) << "a landscape work area";

    struct limit_case {
        const char* name;
        dimensions video;  // Original AR: its ratio is the display aspect
        bool full_screen;
        POINT max;
        // The least width is 160 throughout, and the height follows with the fraction dropped: 160
        // / (4 / 3) = 120, 160 / (16 / 9) = 90, and 160 / 2.4 = 66.7, so 66.
        LONG min_height;
    };
    const double wide = 2.4;
    // With a work area of 1920 x 1040 the ratio is 1.85. 4:3 and 16:9 are narrower, so the height
    // limits them: 1386 x 1040 and 1848 x 1040, the widths cut down. 2.40:1 is wider, so the width
    // limits it: 1920 x 800, where a fraction in the height would be rounded up. In full screen
    // the limit is the whole monitor.
    const limit_case cases[] = {
        {"4:3", {640, 480}, false, {static_cast<LONG>(ah * (640.0 / 480.0)), ah}, 120},
        {"16:9", {1280, 720}, false,
         static_cast<double>(aw) / ah > 1280.0 / 720.0 ? POINT{static_cast<LONG>(ah * (1280.0 / 720.0)), ah}
                                                         : POINT{aw, static_cast<LONG>(std::ceil(aw / (1280.0 / 720.0)))},
         90},
        {"2.40:1", {1920, 800}, false, {aw, static_cast<LONG>(std::ceil(aw / wide))}, 66},
        {"full screen", {640, 480}, true, {mw, mh}, 120},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        player.video_size = c.video;
        player.full_screen = c.full_screen;
        MINMAXINFO info = {};
        EXPECT_EQ(0, ::SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(c.max.x, info.ptMaxSize.x);
        EXPECT_EQ(c.max.y, info.ptMaxSize.y);
        EXPECT_EQ(c.max.x, info.ptMaxTrackSize.x);
        EXPECT_EQ(c.max.y, info.ptMaxTrackSize.y);
        EXPECT_EQ(0, info.ptMaxPosition.x);
        EXPECT_EQ(0, info.ptMaxPosition.y);
        EXPECT_EQ(160, info.ptMinTrackSize.x);
        EXPECT_EQ(c.min_height, info.ptMinTrackSize.y);
    }
    player.full_screen = false;
    player.video_size = dimensions{640, 480};
}

TEST_F(player_window_test, a_size_change_from_outside_is_recorded_under_the_size_lock)
{
    // Free zoom at the video's own ratio: the new size is also the fitted one.
    player.zoom_mode = ID_ZOOM_FREE;
    ::SetWindowPos(handle, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(800, player.window_size.width);
    EXPECT_EQ(600, player.window_size.height);
    // A size that reached the window without WM_SIZE is picked up at the end of a move.
    player.window_size = dimensions{640, 480};
    ::SendMessageW(handle, WM_EXITSIZEMOVE, 0, 0);
    // window_size was set to a stale value by hand; the end of a move reads the window's real size
    // again.
    EXPECT_EQ(800, player.window_size.width);
    EXPECT_EQ(600, player.window_size.height);
}

// A picture larger than the monitor at the chosen zoom: the window takes
// the largest size of the picture's shape that fits the work area, inside
// it, and the zoom stays as chosen; full screen and back bring the same
// window again. With 2.40:1 Original the window is restored at the size it
// had full screen (the native size that fits), which must refit all the same.
TEST_F(player_window_test, a_picture_larger_than_the_work_area_is_fitted_into_it)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT work = monitor.rcWork;
    struct fit_case {
        const char* name;
        dimensions video;
        int zoom;
        int aspect;
        int letterbox;
        double shape;
    };
    const fit_case cases[] = {
        {"3840x2160 at 100%", {3840, 2160}, ID_ZOOM_100, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, 16.0 / 9.0},
        {"3840x2160 at 100%, 4:3", {3840, 2160}, ID_ZOOM_100, ID_ASPECT_4_3, ID_LETTERBOX_NONE, 4.0 / 3.0},
        {"3840x2160 at 100%, 2.40:1 Original", {3840, 2160}, ID_ZOOM_100, ID_ASPECT_ORIGINAL, ID_LETTERBOX_2_40,
         2.4},
        {"1280x720 at 200%", {1280, 720}, ID_ZOOM_200, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, 16.0 / 9.0},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a small picture and window, so that the mode changes below are not made with
        // the large picture of the case before.
        player.set_video_size(640, 480);
        ::SetWindowPos(handle, nullptr, 100, 100, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
        player.set_zoom_mode(c.zoom);
        player.set_aspect_mode(c.aspect);
        player.set_letterbox_mode(c.letterbox);
        // The large size comes last, with the modes in place, so this one change has to bring
        // about the fit.
        player.set_video_size(c.video.width, c.video.height);
        // The resizing goes through the message queue, so it has to be handled before the window
        // is measured.
        test_support::handle_waiting_messages();

        const RECT fitted = window_rect(handle);
        const int w = fitted.right - fitted.left, h = fitted.bottom - fitted.top;
        EXPECT_TRUE(fitted.left >= work.left && fitted.top >= work.top && fitted.right <= work.right &&
                    fitted.bottom <= work.bottom)
            << fitted.left << " " << fitted.top << " " << w << " x " << h;
        // One side must fill the work area, or the picture is smaller than it could be. Clearing
        // the lowest bit rounds down to an even size: 1079 gives 1078, and 1040 stays.
        EXPECT_TRUE(w == ((work.right - work.left) & ~1) || h == ((work.bottom - work.top) & ~1)) << w << " x " << h;
        // Truncation and the even request take up to two rows or columns.
        EXPECT_NEAR(c.shape, static_cast<double>(w) / h, c.shape * 2.5 / h);
        EXPECT_EQ(c.zoom, player.zoom_mode);

        ::SendMessageW(handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        ASSERT_TRUE(player.full_screen);
        ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
        test_support::handle_waiting_messages();
        ASSERT_FALSE(player.full_screen);
        const RECT restored = window_rect(handle);
        EXPECT_EQ(w, restored.right - restored.left);
        EXPECT_EQ(h, restored.bottom - restored.top);
    }
    player.set_letterbox_mode(ID_LETTERBOX_NONE);
    player.set_aspect_mode(ID_ASPECT_ORIGINAL);
    player.set_zoom_mode(ID_ZOOM_100);
}

// A refit while minimised (the next medium of the list) sizes the window
// but leaves it where the system parks it, minimised.
TEST_F(player_window_test, a_refit_does_not_move_a_minimised_window)
{
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(::IsIconic(handle));
    // Where the system keeps the minimised window; a refit that placed it within the work area
    // would change this.
    const RECT parked = window_rect(handle);
    player.set_video_size(3840, 2160);
    test_support::handle_waiting_messages();
    EXPECT_TRUE(::IsIconic(handle));
    const RECT after = window_rect(handle);
    EXPECT_EQ(parked.left, after.left);
    EXPECT_EQ(parked.top, after.top);
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    player.set_video_size(640, 480);
}

// Handed to the thread by address and kept on the test's stack, so the test must wait for the
// thread before it returns.
struct holder {
    utility::critical_section* section;
    HANDLE taken;
    DWORD hold_ms;
};

DWORD WINAPI hold_section(void* p)
{
    holder* h = static_cast<holder*>(p);
    // The event follows the lock, so whoever waits for it knows that the section is held. The lock
    // goes at the return, after the sleep.
    utility::scoped_lock hold(*h->section);
    ::SetEvent(h->taken);
    ::Sleep(h->hold_ms);
    return 0;
}

TEST_F(player_window_test, mouse_messages_never_wait_for_the_size_lock)
{
    // Held for 1500 ms against a limit of 500 ms, so a handler that waited for the lock could not
    // pass by chance.
    holder h = {&player.size_lock, ::CreateEventW(nullptr, TRUE, FALSE, nullptr), 1500};
    HANDLE thread = ::CreateThread(nullptr, 0, hold_section, &h, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(h.taken, 5000));
    const DWORD start = ::GetTickCount();
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(321, 123));
    ::SendMessageW(handle, WM_MOUSELEAVE, 0, 0);
    const DWORD elapsed = ::GetTickCount() - start;
    EXPECT_LT(elapsed, 500u) << "the mouse handlers waited for the section";
    EXPECT_FALSE(main.tracking_mouse_leave);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    ::CloseHandle(h.taken);
}

TEST_F(loading_window_test, the_pointer_reaches_the_scene_unless_the_size_lock_is_busy)
{
    const POINT& seen = player.scene->controls->mouse_position;
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(300, seen.x);
    EXPECT_EQ(200, seen.y);
    ::SendMessageW(handle, WM_MOUSELEAVE, 0, 0);
    // -1, -1 stands for a pointer that has left the window.
    EXPECT_EQ(-1, seen.x);
    EXPECT_EQ(-1, seen.y);

    // Busy elsewhere: the update is dropped, not waited for.
    holder h = {&player.size_lock, ::CreateEventW(nullptr, TRUE, FALSE, nullptr), 300};
    HANDLE thread = ::CreateThread(nullptr, 0, hold_section, &h, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(h.taken, 5000));
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(310, 210));
    // Still the value from the leave above; an update that waited for the lock would have made it
    // 310.
    EXPECT_EQ(-1, seen.x);
    ::SendMessageW(handle, WM_MOUSELEAVE, 0, 0);
    // The window's own flag does not depend on the lock, so it is cleared even when the scene
    // cannot be told.
    EXPECT_FALSE(main.tracking_mouse_leave);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    ::CloseHandle(h.taken);
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(320, 220));
    EXPECT_EQ(320, seen.x);
}

TEST_F(player_window_test, destroying_the_window_empties_the_playlist_and_ends_the_loop)
{
    player.add_file(L"Z:\\nowhere\\clip.avi");
    ASSERT_TRUE(::DestroyWindow(handle));
    EXPECT_TRUE(player.playlist.empty());
    // The old position pointed into the list and must not outlive its entry.
    EXPECT_TRUE(player.playlist_position == player.playlist.end());
    MSG message;
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, message.wParam);
}

TEST_F(player_window_test, a_com_error_in_a_handler_is_traced_and_the_window_goes_on)
{
    test_support::debug_capture capture;
    // The second reference keeps the graph alive while the player's own pointer is empty, so that
    // it can be put back.
    IFilterGraph2Ptr graph = player.graph;
    player.graph = nullptr;
    // The state says that a medium is loaded, while a call through the empty graph pointer raises
    // E_POINTER, which is 80004003.
    player.state = player_state::stopped;
    // Building the filters menu needs the graph: the context menu fails before it shows.
    ::SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(200, 200));
    // A filter command needs it too; this failure is the command handler's own.
    ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(first_filter_command, 0), 0);
    // Put back before the window closes, since closing with a state other than unloaded would try
    // to stop or unload a medium.
    player.state = player_state::unloaded;
    player.graph = graph;

    const std::vector<std::string> lines = capture.lines();
    // The trace is the handler's full signature followed by the error code in hexadecimal, so a
    // changed name, parameter or calling convention changes the text.
    EXPECT_NE(-1, test_support::find_line(lines, "__int64 __cdecl player_window::message_proc(struct HWND__ *,unsigned "
                                                 "int,unsigned __int64,__int64) 80004003"));
    // onCommand catches its own errors, so this line bears its name and not that of message_proc.
    EXPECT_NE(-1, test_support::find_line(lines, "void __cdecl player_window::onCommand(struct HWND__ *,int,struct "
                                                 "HWND__ *,unsigned int) 80004003"));
    // The window still answers.
    EXPECT_EQ(1, ::SendMessageW(handle, WM_ERASEBKGND, 0, 0));
    EXPECT_TRUE(::IsWindow(handle));
}

TEST_F(player_window_test, the_device_messages_reach_the_core_and_a_failure_still_falls_through)
{
    const std::string trace =
        "__int64 __cdecl player_window::message_proc(struct HWND__ *,unsigned int,unsigned __int64,__int64) 80004003";
    ASSERT_FALSE(player.device);
    // Twice, with a new capture each time, so that the failure must repeat and the first trace
    // cannot stand in for the second.
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE(tick);
        test_support::debug_capture capture;
        // Checking a device that does not exist fails through the empty pointer.
        EXPECT_EQ(::DefWindowProcW(handle, WM_USER + 4, 0, 0), ::SendMessageW(handle, WM_USER + 4, 0, 0));
        EXPECT_TRUE(capture.contains_line(trace));
    }
    // Destroying and releasing what does not exist is no failure.
    test_support::debug_capture capture;
    ::SendMessageW(handle, WM_USER + 6, 0, 0);
    ::SendMessageW(handle, WM_USER + 7, 0, 0);
    // This capture holds nothing of the loop above, so a trace found here would belong to these
    // two messages.
    EXPECT_FALSE(capture.contains_line(trace));
}

TEST_F(player_window_test, non_client_messages_are_answered_without_a_frame)
{
    // For a change to inactive the reply counts: 0 would hold it up.
    EXPECT_EQ(1, ::SendMessageW(handle, WM_NCACTIVATE, FALSE, 0));
    EXPECT_EQ(0, ::SendMessageW(handle, WM_NCACTIVATE, TRUE, 0));
    EXPECT_EQ(1, ::SendMessageW(handle, WM_ERASEBKGND, 0, 0));

    NCCALCSIZE_PARAMS params = {};
    params.rgrc[0] = RECT{10, 20, 330, 260};
    // The rectangle comes back unchanged, so the client area takes the whole window and no frame
    // is left. WVR_REDRAW has the window drawn anew after a size change.
    EXPECT_EQ(WVR_REDRAW, ::SendMessageW(handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)));
    EXPECT_EQ(10, params.rgrc[0].left);
    EXPECT_EQ(260, params.rgrc[0].bottom);

    // Values that the window does not have, so a handler that left them alone would be noticed.
    // With FALSE the parameter is one RECT and not NCCALCSIZE_PARAMS.
    RECT proposed = {1, 2, 3, 4};
    EXPECT_EQ(0, ::SendMessageW(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed)));
    const RECT current = window_rect(handle);
    EXPECT_TRUE(::EqualRect(&current, &proposed));
}

} // namespace
