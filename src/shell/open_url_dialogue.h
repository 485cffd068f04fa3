// The Open URL dialogue: a combo box for a URL or path, OK, Cancel and
// Browse.
#pragma once

#include "shell/dialogue.h"

#include <string>

class open_url_dialogue : public dialogue {
public:
    explicit open_url_dialogue(const wchar_t* name) : dialogue(name), url() {}
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    ~open_url_dialogue() override = default;

    // The text of the combo box when OK was pressed; empty otherwise.
    std::wstring url;
};

extern const wchar_t open_url_dialogue_class[];

// Codes the dialogue ends with.
const INT_PTR open_url_cancelled = 0;
const INT_PTR open_url_accepted = 1;
const INT_PTR open_url_browse = 2;
