// The program's only top-level window: frameless, resizable, showing the 3D
// scene over its whole area.
#pragma once

#include "shell/display_scale.h"
#include "shell/pointer_rest.h"
#include "shell/sizing_rules.h"
#include "shell/taskbar_button.h"
#include "shell/window.h"
#include "utility/com_ptr.h"
#include "utility/critical_section.h"
#include "utility/owned_menu.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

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
    // What the user chose: a name typed into Open URL is opened as typed;
    // files chosen in the file dialogue are items for open_items.
    struct media_choice {
        std::vector<std::wstring> names;  // none for Cancel or an empty text
        bool typed;
    };
    // The files chosen in the file dialogue; none when it was cancelled.
    std::vector<std::wstring> ask_for_files();
    // The Open URL text, or the files chosen after Browse....
    media_choice ask_for_url();
    void open_choice(const media_choice& choice);
    void open_media(const std::wstring& path);
    // Makes what the items give (files as they are, the media of folders,
    // the entries of playlist files) the playlist, as open_media_list.
    // Opens nothing, and leaves what plays, when they give nothing.
    void open_items(const std::vector<std::wstring>& items);
    // Makes the media the playlist, shows the first one's name and plays it.
    void open_media_list(const std::vector<std::wstring>& media);
    // Sets the window text to the path's last component.
    void show_medium_name(const std::wstring& path);
    // Any thread: the entry being loaded, which the window text then names.
    void note_loading(const std::wstring& path);
    // Any thread: the medium is unloaded.
    void forget_loading_name();

    // Message handlers.
    void onDestroy(HWND window);
    void onSize(HWND window, WPARAM kind);
    void onPaint(HWND window);
    void onGetMinMaxInfo(HWND window, MINMAXINFO* info);
    void onContextMenu(HWND window, WPARAM wparam, int x, int y);
    LRESULT onNcCalcSize(HWND window, WPARAM calc_valid, LPARAM lparam);
    LRESULT onNcHitTest(HWND window, int x, int y);
    void onCommand(HWND window, int id, HWND control, unsigned int code);
    void onSysCommand(HWND window, WPARAM command, int x, int y);
    void onTimer(HWND window, WPARAM id);
    void onInitMenu(HWND window);
    void onMouseMove(HWND window, int x, int y);
    void onLButtonDown(HWND window);
    void onLButtonUp(HWND window);
    void onLButtonDblClk(HWND window);
    void onCaptureChanged(HWND window, HWND new_capture);
    LRESULT onSizing(WPARAM edge, RECT* rectangle);
    LRESULT onMoving(RECT* rectangle);
    void onExitSizeMove(HWND window);
    void onMouseLeave();
    void onShowLoadingName();
    void onTaskbarButtonCreated(HWND window);
    // Moved onto a monitor of another DPI: takes the system's rectangle.
    void onDpiChanged(HWND window, unsigned dpi, const RECT* suggested);

    // The factor the controls and the smallest sizes are at (any thread).
    float display_scale() const { return ::display_scale(dpi); }
    // The keys that are not accelerators, the wheel and the media keys;
    // false for what is left to the system.
    bool onKeyDown(HWND window, WPARAM key, LPARAM flags);
    // The wheel at a point of the screen.
    bool onMouseWheel(HWND window, int delta, int x, int y);
    bool onAppCommand(HWND window, LPARAM lparam);
    // Media handed over by another tolvik (shell/single_instance.cpp).
    LRESULT onCopyData(HWND window, const COPYDATASTRUCT* data);

    // Sets the enabled, greyed and checked states of the context menu's
    // popup from the player, and rebuilds its filters submenu.
    void prepare_context_menu(HMENU popup);
    void build_filters_menu(HMENU popup, int position);
    bool show_filter_properties(unsigned int index);

    // Brings the taskbar button up to the player's state and position.
    void follow_taskbar(HWND window);
    // Re-reads the window's size; refits when it differs from the player's.
    void update_window_size(HWND window, bool sizing_ended);
    // A mouse button or wheel message, or a real move, was seen.
    void note_mouse_activity();

    std::wstring title;
    utility::owned_menu context_menu;
    // Placed in the context menu's popup while a medium is loaded; goes first.
    utility::owned_menu filters_menu;
    bool tracking_mouse_leave;
    bool dragging;
    POINT grab_offset;
    LONGLONG last_activity;
    // Where the pointer rests, for the cursor timer; the reader is replaceable.
    pointer_rest rest;
    std::function<pointer_state(HWND)> pointer_reader = read_pointer;
    IDropTargetPtr drop;
    tolvik* player;
    // Decides which size changes refit the window (window thread only).
    sizing::refit_gate refit;
    // The command line's media, opened once the device has been made.
    std::vector<std::wstring> startup_media;
    // The entry the message thread loads last, for the window text.
    utility::critical_section name_lock;
    std::wstring loading_name;
    // The part of the wheel's turning not yet a whole notch (window thread).
    int wheel_remainder = 0;
    // The progress and thumbnail toolbar on the taskbar button (window thread).
    taskbar_button taskbar;
    // The DPI of the window's monitor; written on the window's thread.
    std::atomic<unsigned> dpi{default_dpi};
};

// Timer that hides the cursor in full screen after a while without mouse activity.
const UINT_PTR cursor_timer = 1;
// The n-th filter of the graph has this command id plus n.
const int first_filter_command = 1280;
// The position of "&Filters" inside the context menu's popup.
const int filters_position = 5;
