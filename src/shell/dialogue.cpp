/*
 * Registers a window class for a dialogue and runs dialog templates modally with it. run_modal
 * passes the object as the init parameter; at WM_INITDIALOG dialogue_procedure stores it in the
 * window's extra bytes, and from then on routes messages to its handlers. The template must name
 * the registered class, or dialogue_procedure is never called.
 */
#include "shell/dialogue.h"

#include "shell/window.h"

#include <stdexcept>

dialogue::dialogue(const wchar_t* name)
    : instance(::GetModuleHandleW(nullptr)), handle(nullptr), handlers(), class_atom(0), class_name(name)
{
    WNDCLASSEXW dialogue_class = {};
    dialogue_class.cbSize = sizeof(WNDCLASSEXW);
    dialogue_class.style = CS_DBLCLKS;
    dialogue_class.lpfnWndProc = dialogue_procedure;
    dialogue_class.cbClsExtra = 0;
    dialogue_class.cbWndExtra = dialogue_object_offset + static_cast<int>(sizeof(dialogue*));
    dialogue_class.hInstance = instance;
    dialogue_class.hIcon = nullptr;
    dialogue_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    dialogue_class.hbrBackground = nullptr;
    dialogue_class.lpszMenuName = nullptr;
    dialogue_class.lpszClassName = class_name.c_str();
    dialogue_class.hIconSm = nullptr;

    class_atom = ::RegisterClassExW(&dialogue_class);
    // A second dialogue with the same name finds its class registered already, which is no
    // failure; its class_atom then stays 0.
    if (class_atom == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("Could not register window class");
}

dialogue::~dialogue()
{
    handlers.clear();
}

INT_PTR dialogue::run_modal(int template_id, HWND owner)
{
    return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(template_id), owner, null_dialog_proc,
                             reinterpret_cast<LPARAM>(this));
}

LRESULT CALLBACK dialogue_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        dialogue* object = reinterpret_cast<dialogue*>(lparam);
        if (object != nullptr) object->handle = handle;
        ::SetWindowLongPtrW(handle, dialogue_object_offset, reinterpret_cast<LONG_PTR>(object));
    }
    dialogue* object = reinterpret_cast<dialogue*>(::GetWindowLongPtrW(handle, dialogue_object_offset));
    // Messages sent before WM_INITDIALOG, such as WM_NCCREATE, find the extra bytes still zero and
    // get the dialog manager's default handling.
    if (object == nullptr) return ::DefDlgProcW(handle, message, wparam, lparam);
    return route_message(*object, object->handlers, handle, message, wparam, lparam);
}

INT_PTR CALLBACK null_dialog_proc(HWND, UINT, WPARAM, LPARAM)
{
    // FALSE tells DefDlgProcW that the message was not handled, so its default action follows.
    return FALSE;
}
