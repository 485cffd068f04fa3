// The program's only top-level window: frameless, resizable, showing the 3D
// scene over its whole area.
#pragma once

#include "shell/window.h"
#include "utility/com_ptr.h"

#include <string>

class tolvik;

class player_window : public window {
public:
    class drop_target;

    explicit player_window(tolvik* player);
    ~player_window() override;

    // Creates and shows the window (start-up).
    void create_window();
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

    // Opening media.
    std::wstring ask_for_file();
    std::wstring ask_for_url();
    void open_media(const std::wstring& path);

    // Message handlers.
    void onDestroy();
    void onSize(WPARAM kind);
    void onPaint();
    void onGetMinMaxInfo(MINMAXINFO* info);
    void onContextMenu(HWND window, int x, int y);
    LRESULT onNcCalcSize(WPARAM calc_valid, LPARAM lparam);
    LRESULT onNcHitTest(int x, int y);
    void onCommand(HWND window, int id, HWND control, unsigned int code);
    void onSysCommand(WPARAM command, int x, int y);
    void onTimer(WPARAM id);
    void onInitMenu();
    void onMouseMove(int x, int y);
    void onLButtonDown();
    void onLButtonUp();
    void onLButtonDblClk();
    LRESULT onSizing(WPARAM edge, RECT* rectangle);
    LRESULT onMoving(RECT* rectangle);
    void onExitSizeMove();
    void onMouseLeave();

    void build_filters_menu(HMENU popup, int position);
    bool show_filter_properties(unsigned int index);

    std::wstring title;
    HMENU context_menu;
    HMENU filters_menu;
    bool tracking_mouse_leave;
    bool dragging;
    POINT grab_offset;
    LONGLONG last_activity;
    IDropTargetPtr drop;
    tolvik* player;
};
