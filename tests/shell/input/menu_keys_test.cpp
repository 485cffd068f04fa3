// The menus the keyboard reaches: the system menu through Alt, and the
// context menu through Shift+F10 or the menu key. They run alone: a menu's
// loop takes the pointer and the keyboard while it is open.
#include "shell/player_window_fixture.h"
#include "shell/window_geometry.h"
#include "support/message_pump.h"

#include <gtest/gtest.h>

namespace {

using shell_test::player_window_test;
using shell_test::window_rect;

// Counts the menu loops the window enters, and where the popup of each showed.
class menu_watch : public message_handler {
public:
    bool wants_message(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_ENTERMENULOOP) ++loops;
        return false;
    }
    LRESULT message_proc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    int loops = 0;
};

// While a menu loop runs on this thread: notes the first popup menu window's
// rectangle, then ends the loop (Escape for a keyboard menu, EndMenu for a
// popup). Ends with the object.
class menu_closer {
public:
    explicit menu_closer(HWND owner) : owner(owner)
    {
        current = this;
        timer = ::SetTimer(nullptr, 0, 50, &menu_closer::tick);
    }
    ~menu_closer()
    {
        ::KillTimer(nullptr, timer);
        current = nullptr;
    }
    bool popup_seen = false;
    RECT popup = {};

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        menu_closer& c = *current;
        HWND menu = ::FindWindowW(L"#32768", nullptr);
        if (menu != nullptr && ::IsWindowVisible(menu) && !c.popup_seen) {
            c.popup_seen = true;
            ::GetWindowRect(menu, &c.popup);
        }
        ::EndMenu();
        ::PostMessageW(c.owner, WM_KEYDOWN, VK_ESCAPE, 1);
        ::PostMessageW(c.owner, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    }
    static menu_closer* current;
    HWND owner;
    UINT_PTR timer = 0;
};
menu_closer* menu_closer::current = nullptr;

// Alt released after an accelerator took its key arrives as SC_KEYMENU
// without a key; the window has no menu bar whose keyboard mode it could
// enter, and entering it would swallow the next keys.
TEST_F(player_window_test, alt_alone_enters_no_menu_and_alt_space_opens_the_system_menu)
{
    struct keymenu_case {
        const char* name;
        LPARAM key;
        bool menu;
    };
    const keymenu_case cases[] = {{"Alt alone", 0, false}, {"Alt+Space", ' ', true}};
    for (const keymenu_case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_watch watch;
        main.attach(&watch);
        {
            menu_closer closer(handle);
            ::SendMessageW(handle, WM_SYSCOMMAND, SC_KEYMENU, c.key);
        }
        main.handlers.erase(&watch);
        EXPECT_EQ(c.menu, watch.loops > 0);
        test_support::handle_waiting_messages();
    }
}

TEST_F(player_window_test, the_context_menu_opens_at_the_window_from_the_keyboard)
{
    ::SetWindowPos(handle, HWND_TOPMOST, 300, 200, 640, 480, SWP_NOACTIVATE);
    const RECT bounds = window_rect(handle);
    const POINT centre = {bounds.left + 320, bounds.top + 240};
    struct menu_case {
        const char* name;
        LPARAM point;
        POINT cursor;
        POINT expected;
    };
    const menu_case cases[] = {
        {"the keyboard, the pointer outside", MAKELPARAM(-1, -1), {5, 5}, centre},
        {"the keyboard, the pointer inside", MAKELPARAM(-1, -1), {bounds.left + 50, bounds.top + 60},
         {bounds.left + 50, bounds.top + 60}},
        {"the mouse", MAKELPARAM(400, 300), {400, 300}, {400, 300}},
    };
    for (const menu_case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetCursorPos(c.cursor.x, c.cursor.y);
        menu_closer closer(handle);
        ::SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), c.point);
        ASSERT_TRUE(closer.popup_seen);
        EXPECT_EQ(c.expected.x, closer.popup.left);
        EXPECT_EQ(c.expected.y, closer.popup.top);
        test_support::handle_waiting_messages();
    }

    // A point left of the primary monitor is negative; read unsigned it
    // would put the menu at the far right edge.
    ::SetCursorPos(5, 5);
    menu_closer closer(handle);
    ::SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(-300, 300));
    ASSERT_TRUE(closer.popup_seen);
    EXPECT_LT(closer.popup.left, ::GetSystemMetrics(SM_CXSCREEN) / 2);
    test_support::handle_waiting_messages();
}

} // namespace
