#include "shell/player_window.h"

#include "controls/player_controls.h"
#include "player/tolvik.h"
#include "render/player_scene.h"
#include "render/private_messages.h"
#include "resource.h"
#include "shell/cursor_visibility.h"
#include "shell/drop_target.h"
#include "shell/shell_messages.h"
#include "shell/window_geometry.h"
#include "utility/com_error.h"
#include "utility/exit_time_limit.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <uxtheme.h>
#include <windowsx.h>

namespace {

std::wstring load_title(HINSTANCE instance)
{
    // The zeroed buffer gives an empty title when the string resource is missing; a title longer
    // than 255 characters is cut.
    wchar_t buffer[256] = {};
    ::LoadStringW(instance, IDS_APP_TITLE, buffer, 256);
    return buffer;
}

typedef HRESULT(WINAPI* set_window_attribute_function)(HWND, DWORD, LPCVOID, DWORD);

// Non-client rendering policy: disabled, so that no frame is drawn for us.
void disable_non_client_rendering(HWND handle)
{
    // Looked up at run time: without the library or the function, the window keeps its default
    // frame rendering and start-up goes on.
    HMODULE dwm = ::LoadLibraryW(L"dwmapi.dll");
    if (dwm == nullptr) return;
    utility::scope_guard free_dwm(::FreeLibrary, dwm);
    set_window_attribute_function set_attribute =
        reinterpret_cast<set_window_attribute_function>(::GetProcAddress(dwm, "DwmSetWindowAttribute"));
    if (set_attribute == nullptr) return;
    const DWORD rendering_policy = 2;
    const DWORD disabled = 1;
    set_attribute(handle, rendering_policy, &disabled, sizeof(disabled));
}

const char message_proc_signature[] =
    "__int64 __cdecl player_window::message_proc(struct HWND__ *,unsigned int,unsigned __int64,__int64)";

} // namespace

// The player is kept as a plain pointer that the destructor does not delete, so it has to stay
// alive for as long as messages can arrive. Setting last_activity here makes the idle time count
// from construction instead of from zero.
player_window::player_window(tolvik* owner)
    : window(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TOLVIK)), ::LoadCursorW(nullptr, IDC_ARROW),
             static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))),
      title(load_title(instance)),
      context_menu(::LoadMenuW(instance, MAKEINTRESOURCEW(IDR_CONTEXT_MENU))),
      filters_menu(::CreateMenu()),
      tracking_mouse_leave(false),
      dragging(false),
      grab_offset{0, 0},
      last_activity(performance_counter()),
      drop(),
      player(owner)
{
}

player_window::~player_window()
{
    // A window that was never destroyed still has the target registered.
    if (handle != nullptr && ::IsWindow(handle)) ::RevokeDragDrop(handle);
    drop = nullptr;
}

void player_window::create_window()
{
    dimensions size;
    {
        utility::scoped_lock hold(player->size_lock);
        size = player->window_size;
    }
    create(WS_EX_COMPOSITED, title.c_str(), WS_THICKFRAME | WS_SYSMENU, 100, 100, size.width, size.height);
    dpi = window_dpi(handle);

    ::SetWindowTheme(handle, L"", L"");
    disable_non_client_rendering(handle);
    update_window_size(handle, false);

    // An elevated window would not otherwise hear from the shell.
    if (taskbar.created_message() != 0)
        ::ChangeWindowMessageFilterEx(handle, taskbar.created_message(), MSGFLT_ALLOW, nullptr);

    drop = new drop_target(this);
    HRESULT registered = ::RegisterDragDrop(handle, drop);
    if (FAILED(registered))
        utility::trace_com_error("void __cdecl player_window::create_window(void)", _com_error(registered));

    ::ShowWindow(handle, SW_RESTORE);
    ::UpdateWindow(handle);
    ::SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                   SWP_ASYNCWINDOWPOS | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT player_window::message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message >= WM_LBUTTONDOWN && message <= 0x20D) note_mouse_activity();
    // A menu or a modal dialogue of the window starts: the cursor is needed
    // there at once, whatever the pointer did before.
    if (message == WM_ENTERMENULOOP || (message == WM_ENABLE && wparam == FALSE)) note_mouse_activity();

    const int x = GET_X_LPARAM(lparam);
    const int y = GET_Y_LPARAM(lparam);
    // What decides which monitor holds the window, and what shows it anew.
    if (message == WM_WINDOWPOSCHANGED || message == WM_DISPLAYCHANGE) {
        player->monitor_may_have_changed();
        player->ask_for_repaint();
    }
    try {
        if (message == taskbar.created_message() && message != 0) {
            onTaskbarButtonCreated(hwnd);
            return 0;
        }
        switch (message) {
        case WM_DESTROY: onDestroy(hwnd); return 0;
        case WM_MOVE:
        case WM_NCPAINT:
        case WM_ENTERSIZEMOVE: return 0;
        case WM_SIZE: onSize(hwnd, wparam); return 0;
        case WM_PAINT: onPaint(hwnd); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_GETMINMAXINFO: onGetMinMaxInfo(hwnd, reinterpret_cast<MINMAXINFO*>(lparam)); return 0;
        case WM_CONTEXTMENU: onContextMenu(hwnd, wparam, x, y); return 0;
        case WM_NCCALCSIZE: return onNcCalcSize(hwnd, wparam, lparam);
        case WM_NCHITTEST: return onNcHitTest(hwnd, x, y);
        case WM_NCACTIVATE: return wparam == 0 ? 1 : 0;
        case WM_COMMAND:
            onCommand(hwnd, LOWORD(wparam), reinterpret_cast<HWND>(lparam), HIWORD(wparam));
            return 0;
        case WM_SYSCOMMAND: onSysCommand(hwnd, wparam, x, y); return 0;
        case WM_TIMER: onTimer(hwnd, wparam); return 0;
        case WM_INITMENU: onInitMenu(hwnd); return 0;
        case WM_MOUSEMOVE: onMouseMove(hwnd, x, y); return 0;
        case WM_LBUTTONDOWN: onLButtonDown(hwnd); return 0;
        case WM_LBUTTONUP: onLButtonUp(hwnd); return 0;
        case WM_LBUTTONDBLCLK: onLButtonDblClk(hwnd); return 0;
        case WM_CAPTURECHANGED: onCaptureChanged(hwnd, reinterpret_cast<HWND>(lparam)); break;
        case WM_SIZING: return onSizing(wparam, reinterpret_cast<RECT*>(lparam));
        case WM_MOVING: return onMoving(reinterpret_cast<RECT*>(lparam));
        case WM_EXITSIZEMOVE: onExitSizeMove(hwnd); return 0;
        case WM_MOUSELEAVE: onMouseLeave(); return 0;
        case WM_DPICHANGED: onDpiChanged(hwnd, LOWORD(wparam), reinterpret_cast<const RECT*>(lparam)); return 0;
        case WM_KEYDOWN:
            if (onKeyDown(hwnd, wparam, lparam)) return 0;
            break;
        case WM_MOUSEWHEEL:
            if (onMouseWheel(hwnd, GET_WHEEL_DELTA_WPARAM(wparam), x, y)) return 0;
            break;
        case WM_APPCOMMAND:
            if (onAppCommand(hwnd, lparam)) return TRUE;
            break;
        case WM_COPYDATA: return onCopyData(hwnd, reinterpret_cast<const COPYDATASTRUCT*>(lparam));
        // The device work and the drawing, asked for by the render thread.
        case msg_create_direct3d: player->create_direct3d(); break;
        case msg_create_device:
        case msg_reset_device:
            if (message == msg_create_device) player->create_device();
            else player->reset_device();
            // The media of the command line wait for a device (a load
            // without one fails): the first one made opens them, at the
            // start or at the render thread's next attempt.
            if (!startup_media.empty()) ::PostMessageW(hwnd, msg_open_startup_media, 0, 0);
            break;
        case msg_check_device: player->check_device(); break;
        case msg_render: player->render(); break;
        case msg_destroy_device: player->destroy_device(); break;
        case msg_release_direct3d: player->release_direct3d(); break;
        // A refit that another thread could not finish without waiting.
        case msg_refit_window: player->refit_window(); return 0;
        case msg_open_startup_media: {
            std::vector<std::wstring> media;
            media.swap(startup_media);
            open_items(media);
            return 0;
        }
        case msg_show_loading_name: onShowLoadingName(); return 0;
        case msg_load_handled: player->run_deferred_requests(); return 0;
        default: break;
        }
    } catch (_com_error& e) {
        utility::trace_com_error(message_proc_signature, e);
    }
    return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

void player_window::onDestroy(HWND hwnd)
{
    if (player->close_time_limit != nullptr) {
        // A source that is still opening cannot be cut short, and nothing
        // the program holds needs an orderly end: waiting out the close's
        // time limit would only keep the user waiting.
        if (player->load_ahead()) player->close_time_limit->end_now("Closed during a load: the process ends now");
        player->close_time_limit->start();
    }
    player->unload_all();
    player->stop_render_thread();
    ::RevokeDragDrop(hwnd);
    ::PostQuitMessage(0);
}

void player_window::onSize(HWND hwnd, WPARAM kind)
{
    // Full screen is entered by maximising, so the hiding timer runs only in that state. Setting
    // it again under the same id replaces it instead of adding a second one. Every other kind of
    // size, minimised included, brings the cursor back.
    if (kind == SIZE_MAXIMIZED) {
        ::SetTimer(hwnd, cursor_timer, 1000, nullptr);
    } else {
        ::KillTimer(hwnd, cursor_timer);
        show_cursor();
    }
    update_window_size(hwnd, false);
}

void player_window::onExitSizeMove(HWND hwnd)
{
    // True lets the gate release a fit it put off during a border drag. The end of a plain window
    // drag arrives here too and changes nothing if the size is the same.
    update_window_size(hwnd, true);
}

void player_window::update_window_size(HWND hwnd, bool sizing_ended)
{
    RECT bounds;
    if (!::GetWindowRect(hwnd, &bounds)) return;
    const dimensions size = size_of(bounds);
    utility::scoped_lock hold(player->size_lock);
    // The gate keeps Free-zoom refits from feeding on themselves and lets a
    // border drag follow the pointer until the drag ends.
    const sizing::refit_step step =
        sizing_ended ? refit.sizing_ended(size, player->window_size, player->zoom_mode, player->full_screen)
                     : refit.size_changed(size, player->window_size, player->zoom_mode, player->full_screen);
    if (step == sizing::refit_step::none) return;
    player->window_size = size;
    if (step == sizing::refit_step::full) {
        player->refit_window();
        return;
    }
    player->update_picture_size();
    if (player->scene) player->scene->controls->compact_caption();
}

void player_window::onPaint(HWND hwnd)
{
    PAINTSTRUCT paint;
    ::BeginPaint(hwnd, &paint);
    ::EndPaint(hwnd, &paint);
    // The frames draw the window; one that would not differ from the last
    // draws nothing, so the uncovered part is asked for.
    player->ask_for_repaint();
}

void player_window::onTimer(HWND hwnd, WPARAM id)
{
    if (id == taskbar_timer) {
        follow_taskbar(hwnd);
        return;
    }
    if (id != cursor_timer) {
        ::DefWindowProcW(hwnd, WM_TIMER, id, 0);
        return;
    }
    // The timer ticks inside menus, dialogues and drags too: the cursor hides
    // only while the pointer rests over the picture.
    const LONGLONG now = performance_counter();
    last_activity = rest.resting_since(now, last_activity, pointer_reader(hwnd));
    if (rested_long_enough(now, last_activity, performance_frequency()))
        hide_cursor();
    else
        show_cursor();
}

// When calc_valid is TRUE, the first rectangle behind lparam already holds the proposed window
// bounds; left untouched, it becomes the client area. Otherwise lparam is a single RECT, which is
// filled with the window's bounds.
LRESULT player_window::onNcCalcSize(HWND hwnd, WPARAM calc_valid, LPARAM lparam)
{
    // No non-client area: the client area is the whole window.
    if (calc_valid == TRUE) return WVR_REDRAW;
    ::GetWindowRect(hwnd, reinterpret_cast<RECT*>(lparam));
    return 0;
}

LRESULT player_window::onNcHitTest(HWND hwnd, int x, int y)
{
    // Borders can be dragged only in windowed Free zoom. Everywhere else the whole window counts
    // as client area, so the system starts no resize.
    if (player->full_screen || player->zoom_mode != ID_ZOOM_FREE) return HTCLIENT;
    RECT bounds;
    if (!::GetWindowRect(hwnd, &bounds)) return HTCLIENT;
    return border_hit_test(bounds, x, y);
}

void player_window::onSysCommand(HWND hwnd, WPARAM command, int x, int y)
{
    // The low four bits are the system's own.
    const WPARAM kind = command & 0xFFF0;
    if (kind == SC_MAXIMIZE) {
        // The flag is set before DefWindowProcW maximises, because onGetMinMaxInfo and the refit
        // gate read it while that call runs. The lock ends with this branch and is not held during
        // the call.
        utility::scoped_lock hold(player->size_lock);
        player->full_screen = true;
    } else if (kind == SC_RESTORE) {
        // Restoring a minimised window brings back what it was, full screen
        // or not: the flag already says which.
        if (!::IsIconic(hwnd)) {
            utility::scoped_lock hold(player->size_lock);
            player->full_screen = false;
        }
    } else if (kind == SC_SCREENSAVE && player->full_screen) {
        // Leaving out the default processing keeps the screen saver from starting in full screen.
        return;
    } else if (kind == SC_KEYMENU && x == 0) {
        // Alt alone, typically released after an accelerator took its key:
        // it would put the window into the keyboard mode of a menu bar it
        // does not have, and the next keys would go to that. Alt+Space
        // (x is the space) still opens the system menu.
        return;
    }
    ::DefWindowProcW(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(x, y));
}

void player_window::onInitMenu(HWND hwnd)
{
    HMENU system_menu = ::GetSystemMenu(hwnd, FALSE);
    if (system_menu == nullptr) return;
    // Read once, so that all entries agree. WM_INITMENU also comes for the context menu; adjusting
    // the system menu then does no harm, as its states depend on this flag alone.
    const bool full_screen = player->full_screen;
    const UINT when_full_screen = MF_BYCOMMAND | (full_screen ? MF_ENABLED : MF_GRAYED);
    const UINT when_windowed = MF_BYCOMMAND | (full_screen ? MF_GRAYED : MF_ENABLED);
    ::EnableMenuItem(system_menu, SC_RESTORE, when_full_screen);
    ::EnableMenuItem(system_menu, SC_MOVE, when_windowed);
    ::EnableMenuItem(system_menu, SC_SIZE, when_windowed);
    ::EnableMenuItem(system_menu, SC_MINIMIZE, MF_BYCOMMAND | MF_ENABLED);
    ::EnableMenuItem(system_menu, SC_MAXIMIZE, when_windowed);
    ::EnableMenuItem(system_menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
}
