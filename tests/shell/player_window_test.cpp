#include "shell/player_window_fixture.h"

#include "resource.h"
#include "shell/cursor_visibility.h"
#include "shell/window_geometry.h"
#include "support/debug_capture.h"

#include <windowsx.h>


#include <string>
#include <vector>

namespace {

using shell_test::cursor_display_count;
using shell_test::player_window_test;
using shell_test::message_watch;

std::wstring window_text(HWND h)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(h, text, 512);
    return text;
}

RECT window_rect(HWND h)
{
    RECT r = {};
    ::GetWindowRect(h, &r);
    return r;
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
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, ::RegisterDragDrop(handle, main.drop));
    EXPECT_NE(nullptr, main.context_menu);
    EXPECT_NE(nullptr, main.filters_menu);
    EXPECT_EQ(0, ::GetMenuItemCount(main.filters_menu));
}

TEST_F(player_window_test, borders_resize_only_in_the_free_zoom_and_never_in_full_screen)
{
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
    for (bool full_screen : {false, true, false}) {
        player.full_screen = full_screen;
        ::SendMessageW(handle, WM_INITMENU, reinterpret_cast<WPARAM>(system_menu), 0);
        for (const item_case& item : items) {
            SCOPED_TRACE(testing::Message() << std::hex << item.command << (full_screen ? " full screen" : " windowed"));
            const UINT state = ::GetMenuState(system_menu, item.command, MF_BYCOMMAND);
            ASSERT_NE(static_cast<UINT>(-1), state);
            EXPECT_EQ(full_screen ? item.greyed_full_screen : item.greyed_windowed, (state & MF_GRAYED) != 0);
        }
    }
    player.full_screen = false;
}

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

    watch.sizes.clear();
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(player.full_screen);
    EXPECT_FALSE(::IsZoomed(handle));
    ASSERT_FALSE(watch.sizes.empty());
    EXPECT_EQ(static_cast<WPARAM>(SIZE_RESTORED), watch.sizes.back());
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

TEST_F(player_window_test, in_full_screen_the_cursor_hides_after_more_than_three_idle_seconds)
{
    player.full_screen = true;
    const LONGLONG second = performance_frequency();
    struct idle_case {
        double seconds;
        bool hidden;
    };
    const idle_case cases[] = {{0.5, false}, {2.5, false}, {3.9, false}, {4.1, true}, {6.0, true}};
    for (const idle_case& c : cases) {
        SCOPED_TRACE(c.seconds);
        show_cursor();
        main.last_activity = performance_counter() - static_cast<LONGLONG>(c.seconds * second);
        ::SendMessageW(handle, WM_TIMER, cursor_timer, 0);
        EXPECT_EQ(c.hidden, cursor_display_count() < 0);
    }

    // A wheel or button message shows it again and restarts the idle time.
    main.last_activity = 0;
    ::SendMessageW(handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(300, 300));
    EXPECT_GE(cursor_display_count(), 0);
    EXPECT_LT(performance_counter() - main.last_activity, second);
    player.full_screen = false;
}

TEST_F(player_window_test, a_mouse_move_to_the_same_place_is_not_activity)
{
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(123, 45));
    main.last_activity = 1;
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(123, 45));
    EXPECT_EQ(1, main.last_activity);
    ::SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(124, 45));
    EXPECT_NE(1, main.last_activity);
    EXPECT_TRUE(main.tracking_mouse_leave);
    ::SendMessageW(handle, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(main.tracking_mouse_leave);
}

TEST_F(player_window_test, leaving_the_maximised_state_shows_the_cursor)
{
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    hide_cursor();
    ASSERT_LT(cursor_display_count(), 0);
    ::SendMessageW(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_GE(cursor_display_count(), 0);
}

TEST_F(player_window_test, destroying_the_window_empties_the_playlist_and_ends_the_loop)
{
    test_support::debug_capture capture;
    player.add_file(L"Z:\\nowhere\\clip.avi");
    ASSERT_TRUE(::DestroyWindow(handle));
    EXPECT_TRUE(player.playlist.empty());
    EXPECT_TRUE(player.playlist_position == player.playlist.end());
    MSG message;
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, message.wParam);
    // Nothing was loaded, so nothing is sent.
    EXPECT_EQ(-1, test_support::find_line(capture.lines(), "sending stop (401)"));
    EXPECT_EQ(-1, test_support::find_line(capture.lines(), "sending unload (404)"));
}

TEST_F(player_window_test, a_com_error_in_a_handler_is_traced_and_the_window_goes_on)
{
    test_support::debug_capture capture;
    IFilterGraph2Ptr graph = player.graph;
    player.graph = nullptr;
    player.state = player_state::stopped;
    // Building the filters menu needs the graph: the context menu fails before it shows.
    ::SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(200, 200));
    // A filter command needs it too; this failure is the command handler's own.
    ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(first_filter_command, 0), 0);
    player.state = player_state::unloaded;
    player.graph = graph;

    const std::vector<std::string> lines = capture.lines();
    EXPECT_NE(-1, test_support::find_line(lines, "__int64 __cdecl player_window::message_proc(struct HWND__ *,unsigned "
                                                 "int,unsigned __int64,__int64) 80004003"));
    EXPECT_NE(-1, test_support::find_line(lines, "void __cdecl player_window::onCommand(struct HWND__ *,int,struct "
                                                 "HWND__ *,unsigned int) 80004003"));
    // The window still answers.
    EXPECT_EQ(1, ::SendMessageW(handle, WM_ERASEBKGND, 0, 0));
    EXPECT_TRUE(::IsWindow(handle));
}

TEST_F(player_window_test, non_client_messages_are_answered_without_a_frame)
{
    EXPECT_EQ(1, ::SendMessageW(handle, WM_NCACTIVATE, FALSE, 0));
    EXPECT_EQ(0, ::SendMessageW(handle, WM_NCACTIVATE, TRUE, 0));
    EXPECT_EQ(1, ::SendMessageW(handle, WM_ERASEBKGND, 0, 0));

    NCCALCSIZE_PARAMS params = {};
    params.rgrc[0] = RECT{10, 20, 330, 260};
    EXPECT_EQ(WVR_REDRAW, ::SendMessageW(handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)));
    EXPECT_EQ(10, params.rgrc[0].left);
    EXPECT_EQ(260, params.rgrc[0].bottom);

    RECT proposed = {1, 2, 3, 4};
    EXPECT_EQ(0, ::SendMessageW(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed)));
    const RECT current = window_rect(handle);
    EXPECT_TRUE(::EqualRect(&current, &proposed));
}

} // namespace
