// A dialog box whose class routes messages like a window: attached
// handlers first, then the derived message_proc.
#pragma once

#include "shell/message_handler.h"

#include <set>
#include <string>

class dialogue : public message_handler {
public:
    bool wants_message(HWND, UINT, WPARAM, LPARAM) override { return false; }
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override = 0;
    virtual ~dialogue();

    dialogue(const dialogue&) = delete;
    dialogue& operator=(const dialogue&) = delete;

    // DialogBoxParamW with the template and owner; returns EndDialog's code
    // (-1 when the dialog could not be created).
    INT_PTR run_modal(int template_id, HWND owner);

protected:
    explicit dialogue(const wchar_t* name);

public:
    HINSTANCE instance;
    HWND handle;
    std::set<message_handler*> handlers;
    ATOM class_atom;
    std::wstring class_name;
};

// Window bytes reserved for the dialog manager; the object pointer follows.
const int dialogue_object_offset = DLGWINDOWEXTRA;

LRESULT CALLBACK dialogue_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);

// The dialog procedure of every dialogue: all behaviour lives in the class's
// window procedure, so this one handles nothing.
INT_PTR CALLBACK null_dialog_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);
