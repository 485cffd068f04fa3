// A registered window class, an accelerator table and a window handle.
// Messages go first to the attached handlers, then to message_proc.
#pragma once

#include "shell/message_handler.h"

#include <set>

class window : public message_handler {
public:
    bool wants_message(HWND, UINT, WPARAM, LPARAM) override { return false; }
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override = 0;
    virtual ~window();

    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // Handlers consulted before the window itself; not owned.
    void attach(message_handler* handler) { handlers.insert(handler); }
    HWND get_handle() const { return handle; }
    HACCEL get_accelerators() const { return accelerators; }
    const wchar_t* class_name() const { return window_class.lpszClassName; }

protected:
    window(HICON icon, HCURSOR cursor, HBRUSH brush);
    // Creates the handle with a creation_record for this object and stores
    // it; throws "Could not create window" when the system gives none.
    HWND create(DWORD ex_style, const wchar_t* name, DWORD style, int x, int y, int width, int height);

public:
    HINSTANCE instance;
    HWND handle;
    std::set<message_handler*> handlers;
    HACCEL accelerators;
    WNDCLASSEXW window_class;
    bool class_registered;
};

// Lives on the creator's heap while CreateWindowExW runs.
struct creation_record {
    window* object;
    void* parameter;
};

extern const wchar_t window_class_name[];

LRESULT CALLBACK window_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);

// The attached handlers first (ascending), the first claim wins; else the owner.
LRESULT route_message(message_handler& owner, const std::set<message_handler*>& handlers, HWND handle, UINT message,
                      WPARAM wparam, LPARAM lparam);
