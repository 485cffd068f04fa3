/*
 * Runs real modal dialogs from inside and checks how they are created, answer messages and end. A
 * driver put into a dialogue's handlers posts itself a start message during WM_INITDIALOG, and the
 * modal loop later delivers that message and so runs the test's script. The script has to cause
 * the dialog to end, because run_modal returns only then; the tests then compare the end code and
 * what was recorded. The dialog template is checked twice, once through the live child windows and
 * once by parsing the resource bytes directly.
 */
#include "shell/dialogue.h"
#include "shell/open_url_dialogue.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const UINT start_message = WM_APP + 1;
const UINT probe_message = WM_APP + 2;

// Attached to a dialogue: once the dialog exists it runs a script inside
// the modal loop; it claims only its own start message and the probe.
class driver : public message_handler {
public:
    explicit driver(std::function<void(HWND)> action, LRESULT probe_answer = 0)
        : script(std::move(action)), answer(probe_answer)
    {
    }
    bool wants_message(HWND hwnd, UINT message, WPARAM, LPARAM) override
    {
        // Posting delays the script until the modal loop fetches messages, after initialisation is
        // over. The return below is false for WM_INITDIALOG, so the dialogue's own procedure still
        // gets it.
        if (message == WM_INITDIALOG) ::PostMessageW(hwnd, start_message, 0, 0);
        return message == start_message || message == probe_message;
    }
    LRESULT message_proc(HWND hwnd, UINT message, WPARAM, LPARAM) override
    {
        // The probe must be answered before the script call below; otherwise a probe sent by the
        // script would start the script again.
        if (message == probe_message) return answer;
        script(hwnd);
        return 0;
    }
    std::function<void(HWND)> script;
    LRESULT answer;
};

// A dialogue of the template's class whose own procedure records and ends
// the dialog with a code when told to.
class recording_dialogue : public dialogue {
public:
    recording_dialogue() : dialogue(L"LoadURLDialogue") {}
    LRESULT message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        seen.push_back(message);
        if (message == WM_INITDIALOG) {
            // Both values are taken while WM_INITDIALOG is handled, to show that the object and
            // window are already bound at that point and not only once run_modal has returned.
            handle_at_init = handle;
            pointer_at_init = ::GetWindowLongPtrW(hwnd, 30);
        }
        // Differs from the 44 the driver gives in the modal test, so the number alone tells which
        // of the two answered.
        if (message == probe_message) return 33;
        if (message == WM_APP + 3) {
            ::EndDialog(hwnd, static_cast<INT_PTR>(wparam));
            return 0;
        }
        // The window class uses this procedure directly, so unhandled messages need the dialog
        // default; it supplies the dialog behaviour that DefWindowProcW lacks.
        return ::DefDlgProcW(hwnd, message, wparam, lparam);
    }
    bool saw(UINT message) const
    {
        for (UINT m : seen)
            if (m == message) return true;
        return false;
    }
    std::vector<UINT> seen;
    HWND handle_at_init = nullptr;
    LONG_PTR pointer_at_init = 0;
};

TEST(dialogue, registers_its_class_with_room_for_the_object_after_the_dialog_bytes)
{
    // Constructing the object is enough to register the class; no window is needed before the
    // query below.
    recording_dialogue first;
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"LoadURLDialogue", &info));
    // 30 bytes are what Windows reserves for a dialog class (DLGWINDOWEXTRA), and 8 more hold a
    // 64-bit pointer: 30 + 8 = 38. The recording dialogue reads that pointer back at offset 30.
    EXPECT_EQ(38, info.cbWndExtra);
    EXPECT_EQ(0, info.cbClsExtra);
    EXPECT_EQ(static_cast<UINT>(CS_DBLCLKS), info.style);
    EXPECT_EQ(nullptr, info.hbrBackground);
    EXPECT_EQ(nullptr, info.hIcon);
    // A second dialogue finds the class registered and works all the same.
    recording_dialogue second;
    // A zero atom marks an object that did not register the class itself.
    EXPECT_EQ(0, second.class_atom);
}

TEST(dialogue, runs_modally_with_the_object_bound_and_returns_the_end_code)
{
    for (INT_PTR code : {INT_PTR(0), INT_PTR(1), INT_PTR(7)}) {
        SCOPED_TRACE(code);
        recording_dialogue d;
        LRESULT probe_result = -1;
        driver script([&](HWND h) {
            // Sent, so the answer is stored before the script goes on; the message that ends the
            // dialog is posted and is handled only after the script has returned.
            probe_result = ::SendMessageW(h, probe_message, 0, 0);
            ::PostMessageW(h, WM_APP + 3, code, 0);
        });
        script.answer = 44;
        d.handlers.insert(&script);
        EXPECT_EQ(code, d.run_modal(IDD_LOAD_URL, nullptr));
        EXPECT_TRUE(d.saw(WM_INITDIALOG));
        EXPECT_NE(nullptr, d.handle_at_init);
        EXPECT_EQ(d.handle, d.handle_at_init);
        // The cast matters: the window stores the address of the dialogue base part, which is the
        // type that code reading the pointer back has to assume.
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(static_cast<dialogue*>(&d)), d.pointer_at_init);
        EXPECT_EQ(44, probe_result) << "the claiming handler answers, not the dialogue";
        EXPECT_FALSE(d.saw(probe_message));
        EXPECT_FALSE(d.saw(start_message));
        // The handle keeps its old value after the run, as the comparison above shows, but the
        // window it named is gone.
        EXPECT_FALSE(::IsWindow(d.handle));
    }
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"LoadURLDialogue", &info))
        << "dialogue classes stay registered";
}

std::wstring text_of(HWND h)
{
    const int length = ::GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The reported length may be larger than the text really copied, so the string is cut to the
    // count returned. For "OK" the buffer has 3 characters, one for the terminator, and the result
    // has 2; empty text gives an empty string.
    text.resize(::GetWindowTextW(h, &text[0], length + 1));
    return text;
}

std::wstring class_of(HWND h)
{
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    return name;
}

TEST(open_url_dialogue, shows_the_template_of_its_class)
{
    open_url_dialogue d(open_url_dialogue_class);
    struct control {
        int id;
        const wchar_t* class_name;
        const wchar_t* text;
    };
    const control controls[] = {
        {IDC_URL_COMBO, L"ComboBox", L""},
        {IDOK, L"Button", L"OK"},
        {IDCANCEL, L"Button", L"Cancel"},
        {IDC_BROWSE, L"Button", L"&Browse..."},
    };
    std::vector<std::wstring> statics;
    std::wstring caption, window_class;
    LONG combo_style = 0, ok_style = 0;
    bool has_icon = false;
    driver script([&](HWND h) {
        caption = text_of(h);
        window_class = class_of(h);
        // Failures here use EXPECT and continue, not ASSERT: an early return from the script would
        // skip the WM_COMMAND at its end and leave the modal loop running.
        for (const control& c : controls) {
            HWND item = ::GetDlgItem(h, c.id);
            EXPECT_NE(nullptr, item) << c.id;
            if (item == nullptr) continue;
            EXPECT_EQ(c.class_name, class_of(item));
            EXPECT_EQ(c.text, text_of(item));
        }
        combo_style = ::GetWindowLongW(::GetDlgItem(h, IDC_URL_COMBO), GWL_STYLE);
        ok_style = ::GetWindowLongW(::GetDlgItem(h, IDOK), GWL_STYLE);
        // Visits direct children only, so the edit field inside the combo box is not met. The
        // order found decides which label becomes statics[0].
        for (HWND child = ::GetWindow(h, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (class_of(child) != L"Static") continue;
            // Relies on the text labels being left-aligned: SS_LEFT is 0, while SS_ICON is 3.
            if (::GetWindowLongW(child, GWL_STYLE) & SS_ICON)
                has_icon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
            else
                statics.push_back(text_of(child));
        }
        ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    d.handlers.insert(&script);
    EXPECT_EQ(0, d.run_modal(IDD_LOAD_URL, nullptr));
    EXPECT_EQ(L"Dialog", caption);
    EXPECT_EQ(L"LoadURLDialogue", window_class);
    // The combo type is a two-bit field, so the mask uses CBS_DROPDOWNLIST (3) to keep both bits.
    // A drop-down with an edit field leaves 2; a plain list would leave 3 and fail.
    EXPECT_EQ(static_cast<LONG>(CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT | WS_TABSTOP),
              combo_style & (CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_SORT | WS_TABSTOP));
    EXPECT_EQ(BS_DEFPUSHBUTTON, ok_style & 0x0F);
    EXPECT_TRUE(has_icon);
    ASSERT_EQ(2u, statics.size());
    EXPECT_EQ(L"Enter the URL or path to a media file on the Internet,\nyour computer, or your network that you want to "
              L"play.",
              statics[0]);
    EXPECT_EQ(L"&Open:", statics[1]);
}

// The dialog template as stored in the program's resources.
struct template_item {
    DWORD style;
    short x, y, cx, cy;
    int id;
    WORD class_atom;  // 0x80 button, 0x82 static, 0x85 combo box
    std::wstring class_name;  // the same classes may be named instead
    std::wstring text;
    WORD text_ordinal;  // an icon's resource id
};
struct dialog_template {
    DWORD style;
    short cx, cy;
    std::wstring window_class, caption, font;
    WORD point_size;
    std::vector<template_item> items;
};

// Reads one variable-length template field and returns the position after it. A first word of
// 0xFFFF means an ordinal follows, 4 bytes in all; otherwise it is zero-terminated text, so "OK"
// takes 6 bytes and an empty field 2. Only the output matching the form found is written, and a
// null output skips the value while still stepping over it.
const BYTE* read_string(const BYTE* p, std::wstring* text, WORD* ordinal)
{
    const WORD* w = reinterpret_cast<const WORD*>(p);
    if (*w == 0xFFFF) {
        if (ordinal != nullptr) *ordinal = w[1];
        return p + 4;
    }
    const wchar_t* begin = reinterpret_cast<const wchar_t*>(w);
    const size_t length = wcslen(begin);
    if (text != nullptr) text->assign(begin, length);
    return p + (length + 1) * sizeof(wchar_t);
}

const BYTE* align4(const BYTE* p, const BYTE* base)
{
    // Rounds the offset from the template's start up to a multiple of 4: 26 becomes 28, and 28
    // stays 28.
    return base + ((p - base + 3) & ~static_cast<ptrdiff_t>(3));
}

dialog_template load_template(int id)
{
    dialog_template t = {};
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    // A missing resource, like an unexpected header below, yields a template without items, which
    // the item count check in the test then reports.
    if (found == nullptr) return t;
    const BYTE* base = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    const BYTE* p = base;
    // Both readers move p forward, so calls must follow the stored order exactly, and a field
    // nobody needs must still be read to reach the next one.
    auto word = [&p] { WORD v = *reinterpret_cast<const WORD*>(p); p += 2; return v; };
    auto dword = [&p] { DWORD v = *reinterpret_cast<const DWORD*>(p); p += 4; return v; };
    if (word() != 1 || word() != 0xFFFF) return t;  // DLGTEMPLATEEX only
    dword();                                      // help id
    dword();                                      // extended style
    t.style = dword();
    const WORD count = word();
    // The dialog's x and y are stepped over; only its size is kept.
    word();
    word();
    t.cx = static_cast<short>(word());
    t.cy = static_cast<short>(word());
    p = read_string(p, nullptr, nullptr);  // menu
    p = read_string(p, &t.window_class, nullptr);
    p = read_string(p, &t.caption, nullptr);
    // The font fields exist only when this style bit is set. Reading them without it would consume
    // bytes of the first item.
    if (t.style & DS_SETFONT) {
        t.point_size = word();
        // Steps over the weight; the two bytes after it are the italic flag and the character set.
        word();
        p += 2;
        p = read_string(p, &t.font, nullptr);
    }
    for (WORD n = 0; n < count; ++n) {
        // Each item starts on a 4-byte boundary, while the strings before it can end on any even
        // offset.
        p = align4(p, base);
        template_item item = {};
        dword();
        dword();
        item.style = dword();
        item.x = static_cast<short>(word());
        item.y = static_cast<short>(word());
        item.cx = static_cast<short>(word());
        item.cy = static_cast<short>(word());
        item.id = static_cast<int>(dword());
        p = read_string(p, &item.class_name, &item.class_atom);
        const struct {
            const wchar_t* name;
            WORD atom;
        } predefined[] = {{L"Button", 0x80}, {L"Static", 0x82}, {L"ComboBox", 0x85}};
        // Brings a class stored by name to the same number as one stored by ordinal, so the test
        // compares one field. With an empty name the atom already read stays.
        for (const auto& c : predefined)
            if (!item.class_name.empty() && _wcsicmp(c.name, item.class_name.c_str()) == 0) item.class_atom = c.atom;
        p = read_string(p, &item.text, &item.text_ordinal);
        // The last field gives the size of the creation data that follows, which has to be skipped
        // for the next item to be found.
        p += word();
        t.items.push_back(item);
    }
    return t;
}

TEST(open_url_dialogue, the_template_holds_the_listed_controls)
{
    const dialog_template t = load_template(IDD_LOAD_URL);
    // Class names compare without case (the resource compiler stores it upper-case).
    EXPECT_EQ(0, _wcsicmp(L"LoadURLDialogue", t.window_class.c_str())) << testing::PrintToString(t.window_class);
    EXPECT_EQ(L"Dialog", t.caption);
    EXPECT_EQ(L"MS Shell Dlg", t.font);
    EXPECT_EQ(8, t.point_size);
    EXPECT_EQ(221, t.cx);
    EXPECT_EQ(70, t.cy);
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    EXPECT_EQ(frame, t.style & frame);

    struct expected_item {
        int id;
        WORD class_atom;
        const wchar_t* text;  // null: an icon
        short x, y, cx, cy;
        DWORD style;          // bits that must be set
    };
    const expected_item expected[] = {
        {-1, 0x82, nullptr, 7, 7, 20, 20, SS_ICON},
        {-1, 0x82,
         L"Enter the URL or path to a media file on the Internet,\nyour computer, or your network that you want to play.",
         32, 7, 182, 18, 0},
        {-1, 0x82, L"&Open:", 7, 34, 23, 8, 0},
        {IDC_URL_COMBO, 0x85, L"", 38, 30, 176, 96, CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
        {IDOK, 0x80, L"OK", 60, 49, 50, 14, BS_DEFPUSHBUTTON},
        {IDCANCEL, 0x80, L"Cancel", 112, 49, 50, 14, 0},
        {IDC_BROWSE, 0x80, L"&Browse...", 164, 49, 50, 14, 0},
    };
    // Must stop the test on a mismatch, since the loop indexes expected by the position in
    // t.items.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), t.items.size());
    for (size_t n = 0; n < t.items.size(); ++n) {
        const template_item& item = t.items[n];
        const expected_item& e = expected[n];
        SCOPED_TRACE(n);
        // Ids are 32 bits wide here; narrowing makes both 0xFFFF and 0xFFFFFFFF compare equal to
        // -1, the id of the labels and the icon.
        EXPECT_EQ(e.id, static_cast<short>(item.id));
        EXPECT_EQ(e.class_atom, item.class_atom);
        if (e.text != nullptr) {
            EXPECT_EQ(e.text, item.text);
        } else {
            EXPECT_EQ(IDI_TOLVIK, item.text_ordinal);
        }
        EXPECT_EQ(e.x, item.x);
        EXPECT_EQ(e.y, item.y);
        EXPECT_EQ(e.cx, item.cx);
        EXPECT_EQ(e.cy, item.cy);
        // Tests only the listed bits, so an expected style of 0 demands nothing.
        EXPECT_EQ(e.style, item.style & e.style);
    }
    // The combo box is a drop-down with an edit field, not a plain list.
    EXPECT_EQ(static_cast<DWORD>(CBS_DROPDOWN), t.items[3].style & CBS_DROPDOWNLIST);
    // BS_PUSHBUTTON is 0 and cannot be seen by the bit test in the loop, so the whole button type
    // field is compared for Cancel and Browse.
    EXPECT_EQ(static_cast<DWORD>(BS_PUSHBUTTON), t.items[5].style & 0x0F);
    EXPECT_EQ(static_cast<DWORD>(BS_PUSHBUTTON), t.items[6].style & 0x0F);
}

// A drop-down combo box keeps its text in a child edit window, which is where keystrokes belong;
// the combo itself is the fallback if there is none.
HWND combo_edit(HWND dialog)
{
    HWND combo = ::GetDlgItem(dialog, IDC_URL_COMBO);
    HWND edit = ::FindWindowExW(combo, nullptr, L"Edit", nullptr);
    return edit != nullptr ? edit : combo;
}

void type_into(HWND dialog, const std::wstring& text)
{
    ::SetWindowTextW(::GetDlgItem(dialog, IDC_URL_COMBO), text.c_str());
}

void click(HWND dialog, int id)
{
    ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void press(HWND dialog, WPARAM key)
{
    // The keys are posted, not sent, so they pass through the modal loop, where dialog keyboard
    // handling turns Return into the default button and Escape into IDCANCEL. In the key-up data,
    // the top two bits say that the key was down and is now released.
    HWND edit = combo_edit(dialog);
    ::SetFocus(edit);
    ::PostMessageW(edit, WM_KEYDOWN, key, 1);
    ::PostMessageW(edit, WM_KEYUP, key, 0xC0000001);
}

TEST(open_url_dialogue, ends_by_the_button_or_key_used)
{
    const std::wstring path = L"Z:\\media\\some clip.avi";
    // 23 + 40000 + 9 = 40032 characters, more than the 32767 that even extended Windows paths
    // allow.
    const std::wstring long_text = L"http://example.invalid/" + std::wstring(40000, L'x') + L"/clip.avi";
    struct action_case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR code;
        std::wstring url;
    };
    // Code 1 means accepted, 0 cancelled and 2 browse. Only code 1 hands over the text, even when
    // it is empty; the other cases type a path first to show that url stays empty.
    const action_case cases[] = {
        {"OK with a typed path", [&](HWND h) { type_into(h, path); click(h, IDOK); }, 1, path},
        {"Return with a typed path", [&](HWND h) { type_into(h, path); press(h, VK_RETURN); }, 1, path},
        {"OK with nothing typed", [&](HWND h) { click(h, IDOK); }, 1, L""},
        {"OK with a text longer than any path buffer",
         [&](HWND h) { type_into(h, long_text); click(h, IDOK); }, 1, long_text},
        {"Cancel", [&](HWND h) { type_into(h, path); click(h, IDCANCEL); }, 0, L""},
        {"Escape", [&](HWND h) { type_into(h, path); press(h, VK_ESCAPE); }, 0, L""},
        {"the close box", [&](HWND h) { type_into(h, path); ::PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }, 0,
         L""},
        {"Browse...", [&](HWND h) { type_into(h, path); click(h, IDC_BROWSE); }, 2, L""},
    };
    for (const action_case& c : cases) {
        SCOPED_TRACE(c.name);
        open_url_dialogue d(open_url_dialogue_class);
        driver script(c.act);
        d.handlers.insert(&script);
        EXPECT_EQ(c.code, d.run_modal(IDD_LOAD_URL, nullptr));
        // Sizes are compared first and the text only as a truth value, so a failure does not print
        // the 40032-character string.
        EXPECT_EQ(c.url.size(), d.url.size());
        EXPECT_TRUE(c.url == d.url);
    }
}

TEST(open_url_dialogue, other_commands_are_swallowed)
{
    open_url_dialogue d(open_url_dialogue_class);
    // Starts at -1 so that the 0 expected later can only come from the dialogue's answer.
    LRESULT unknown = -1;
    bool still_open = false;
    driver script([&](HWND h) {
        // 4242 matches none of the dialog's controls; the next call uses a real control with a
        // notification that must not end the dialog either.
        unknown = ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(4242, 0), 0);
        ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDC_URL_COMBO, CBN_EDITCHANGE), 0);
        still_open = ::IsWindow(h) != FALSE;
        ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    d.handlers.insert(&script);
    EXPECT_EQ(0, d.run_modal(IDD_LOAD_URL, nullptr));
    EXPECT_EQ(0, unknown);
    EXPECT_TRUE(still_open);
}

} // namespace
