// Anything that receives window messages: the windows themselves and the
// objects attached to them that may claim messages first.
#pragma once

#include "utility/platform.h"

#include <cstdint>

class message_handler {
public:
    virtual bool wants_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        (void)window, (void)message, (void)wparam, (void)lparam;
        return false;
    }
    virtual LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
};
