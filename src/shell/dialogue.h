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

    // DialogBoxParamW with the template and owner; returns EndDialog's code.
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

LRESULT CALLBACK dialogue_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);
