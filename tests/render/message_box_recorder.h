// The fatal message box replaced, while the recorder lives, by a record of
// each call (answered OK).
#pragma once

#include "render/texture_caps.h"

#include <string>
#include <vector>

namespace render_test {

struct box_call {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT style;
};

class message_box_recorder {
public:
    message_box_recorder() : saved(fatal_message_box)
    {
        current = this;
        fatal_message_box = &record;
    }
    ~message_box_recorder()
    {
        fatal_message_box = saved;
        current = nullptr;
    }
    message_box_recorder(const message_box_recorder&) = delete;
    message_box_recorder& operator=(const message_box_recorder&) = delete;

    std::vector<box_call> calls;

private:
    static int WINAPI record(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)
    {
        current->calls.push_back(box_call{owner, text, caption, style});
        return IDOK;
    }

    static inline message_box_recorder* current = nullptr;
    message_box_function saved;
};

} // namespace render_test
