/*
 * Ends the modal dialogue with a code that tells the caller what to open, and on OK first copies
 * the combo box's text into url, which outlives the window.
 */
#include "shell/open_url_dialogue.h"

#include "resource.h"

#include <vector>

const wchar_t open_url_dialogue_class[] = L"LoadURLDialogue";

LRESULT open_url_dialogue::message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_COMMAND) return ::DefDlgProcW(hwnd, message, wparam, lparam);

    switch (LOWORD(wparam)) {
    case IDOK: {
        HWND combo = ::GetDlgItem(hwnd, IDC_URL_COMBO);
        const LRESULT length = ::SendMessageW(combo, WM_GETTEXTLENGTH, 0, 0);
        // One element more than the reported length leaves room for the terminator, so even a
        // length of 0 gives a usable one-character buffer.
        std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        const LRESULT copied = ::SendMessageW(combo, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        // The copy never exceeds the buffer; take what it says it wrote.
        const size_t used = copied > 0 ? static_cast<size_t>(copied) : 0;
        url.assign(text.data(), used < text.size() ? used : text.size() - 1);
        ::EndDialog(hwnd, open_url_accepted);
        return 0;
    }
    case IDCANCEL: ::EndDialog(hwnd, open_url_cancelled); return 0;
    case IDC_BROWSE: ::EndDialog(hwnd, open_url_browse); return 0;
    default: return 0;
    }
}
