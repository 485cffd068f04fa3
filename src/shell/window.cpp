#include "shell/window.h"

#include "resource.h"
#include "utility/com_error.h"

#include <exception>
#include <memory>
#include <stdexcept>

const wchar_t window_class_name[] = L"tolvik class";

namespace {

const char window_procedure_signature[] =
    "__int64 __cdecl player_window::message_proc(struct HWND__ *,unsigned int,unsigned __int64,__int64)";

} // namespace

window::window(HICON icon, HCURSOR cursor, HBRUSH brush)
    : instance(::GetModuleHandleW(nullptr)),
      handle(nullptr),
      handlers(),
      accelerators(::LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS))),
      window_class(),
      class_registered(false)
{
    window_class.cbSize = sizeof(WNDCLASSEXW);
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = window_procedure;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = static_cast<int>(sizeof(window*));
    window_class.hInstance = instance;
    window_class.hIcon = icon;
    window_class.hCursor = cursor;
    window_class.hbrBackground = brush;
    window_class.lpszMenuName = nullptr;
    window_class.lpszClassName = window_class_name;
    window_class.hIconSm = nullptr;

    if (::RegisterClassExW(&window_class) != 0) {
        class_registered = true;
    } else if (::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        if (accelerators != nullptr) ::DestroyAcceleratorTable(accelerators);
        throw std::runtime_error("Could not register window class");
    }
}

window::~window()
{
    // A window that outlives its object must not reach the freed object:
    // unbind it first, so that its last messages take the default path.
    if (handle != nullptr && ::IsWindow(handle) &&
        ::GetWindowLongPtrW(handle, 0) == reinterpret_cast<LONG_PTR>(this)) {
        ::SetWindowLongPtrW(handle, 0, 0);
        ::DestroyWindow(handle);
    }
    if (accelerators != nullptr) ::DestroyAcceleratorTable(accelerators);
    if (class_registered) ::UnregisterClassW(window_class.lpszClassName, instance);
    handlers.clear();
}

HWND window::create(DWORD ex_style, const wchar_t* name, DWORD style, int x, int y, int width, int height)
{
    std::unique_ptr<creation_record> record(new creation_record{this, nullptr});
    HWND created = ::CreateWindowExW(ex_style, window_class.lpszClassName, name, style, x, y, width, height, nullptr,
                                     nullptr, instance, record.get());
    record.reset();
    if (created == nullptr) throw std::runtime_error("Could not create window");
    handle = created;
    return created;
}

LRESULT CALLBACK window_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        CREATESTRUCTW* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
        creation_record* record = static_cast<creation_record*>(creation->lpCreateParams);
        // A window of this class created without a record stays unbound.
        if (record != nullptr) {
            ::SetWindowLongPtrW(handle, 0, reinterpret_cast<LONG_PTR>(record->object));
            creation->lpCreateParams = record->parameter;
        }
    }
    window* object = reinterpret_cast<window*>(::GetWindowLongPtrW(handle, 0));
    if (object == nullptr) return ::DefWindowProcW(handle, message, wparam, lparam);
    // Nothing may leave a window procedure: on 64-bit Windows an exception
    // that crosses the system's callback can be swallowed, and the program
    // would go on as if the message had been handled.
    try {
        return route_message(*object, object->handlers, handle, message, wparam, lparam);
    } catch (const _com_error& e) {
        utility::trace_com_error(window_procedure_signature, e);
    } catch (...) {
        // Anything else means the program cannot go on (the fatal set-up
        // errors): end here, through the crash-dump writer's route.
        std::terminate();
    }
    return ::DefWindowProcW(handle, message, wparam, lparam);
}

LRESULT route_message(message_handler& owner, const std::set<message_handler*>& handlers, HWND handle, UINT message,
                      WPARAM wparam, LPARAM lparam)
{
    for (message_handler* handler : handlers) {
        if (handler->wants_message(handle, message, wparam, lparam))
            return handler->message_proc(handle, message, wparam, lparam);
    }
    return owner.message_proc(handle, message, wparam, lparam);
}
