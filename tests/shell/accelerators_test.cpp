/*
 * Checks the accelerator table in two ways: as entries copied out of the loaded resource, and by
 * passing hand-made key messages to TranslateAcceleratorW and looking at the WM_COMMAND that
 * arrives. Both ways read the same list of keys, so a key added to the table must be added there
 * too or the first test fails. The translating tests set the thread's key state before each
 * message, because the modifiers are read from that state and not from the message, and they clear
 * it when done.
 */
#include "shell/window.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the commands that accelerators send it.
class command_window : public window {
public:
    command_window() : window(nullptr, ::LoadCursorW(nullptr, IDC_ARROW), nullptr)
    {
        // Creation waits for the constructor body, when the base and the vector are built, so a
        // WM_COMMAND arriving this early would find commands ready.
        create(0, L"commands", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    }
    LRESULT message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        // TranslateAcceleratorW sends its command instead of posting it, so the entry is here
        // before that call returns and the tests need no message loop.
        if (message == WM_COMMAND) commands.push_back(wparam);
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }
    std::vector<WPARAM> commands;
};

struct key_case {
    const char* keys;
    WORD key;
    BYTE modifiers;  // FCONTROL, FALT, FSHIFT
    WORD command;
};

const key_case listed_keys[] = {
    {"Ctrl+W", 'W', FCONTROL, ID_CLOSE_FILE},
    {"Ctrl+O", 'O', FCONTROL, ID_OPEN_FILE},
    {"Ctrl+U", 'U', FCONTROL, ID_OPEN_URL},
    {"Space", VK_SPACE, 0, ID_PLAY_PAUSE},
    {"Alt+1", '1', FALT, ID_ZOOM_50},
    {"Alt+2", '2', FALT, ID_ZOOM_100},
    {"Alt+3", '3', FALT, ID_ZOOM_200},
    {"Alt+4", '4', FALT, ID_ZOOM_FREE},
    {"Shift+1", '1', FSHIFT, ID_ASPECT_ORIGINAL},
    {"Shift+2", '2', FSHIFT, ID_ASPECT_4_3},
    {"Shift+3", '3', FSHIFT, ID_ASPECT_14_9},
    {"Shift+4", '4', FSHIFT, ID_ASPECT_16_9},
    {"Shift+5", '5', FSHIFT, ID_ASPECT_1_85},
    {"Shift+6", '6', FSHIFT, ID_ASPECT_2_40},
    {"Ctrl+1", '1', FCONTROL, ID_LETTERBOX_NONE},
    {"Ctrl+2", '2', FCONTROL, ID_LETTERBOX_4_3},
    {"Ctrl+3", '3', FCONTROL, ID_LETTERBOX_14_9},
    {"Ctrl+4", '4', FCONTROL, ID_LETTERBOX_16_9},
    {"Ctrl+5", '5', FCONTROL, ID_LETTERBOX_1_85},
    // Ctrl+6 is the 2.40:1 aspect, like Shift+6, not "2.40:1 Original".
    {"Ctrl+6", '6', FCONTROL, 32825},
    // The panel's next and previous buttons.
    {"PageDown", VK_NEXT, 0, ID_NEXT},
    {"PageUp", VK_PRIOR, 0, ID_PREVIOUS},
};

TEST(accelerators, the_table_holds_exactly_the_listed_keys)
{
    HACCEL table = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(153));
    ASSERT_NE(nullptr, table);
    // With a null buffer the call only returns the number of entries, which sizes the vector for
    // the copy that follows.
    const int count = ::CopyAcceleratorTableW(table, nullptr, 0);
    std::vector<ACCEL> entries(count);
    ::CopyAcceleratorTableW(table, entries.data(), count);
    ::DestroyAcceleratorTable(table);

    // One flag per table entry. An entry still false after the loop is a key that the list does
    // not know.
    std::vector<bool> matched(count, false);
    for (const key_case& k : listed_keys) {
        SCOPED_TRACE(k.keys);
        int found = -1;
        for (int i = 0; i < count; ++i) {
            const ACCEL& e = entries[i];
            // fVirt also carries FVIRTKEY, so it is masked down to the modifiers and then compared
            // for equality: an entry for Ctrl+6 cannot pass for Shift+6. If two entries shared key
            // and modifiers, the later would win and the earlier would be reported as unlisted.
            if (e.key == k.key && (e.fVirt & (FCONTROL | FALT | FSHIFT)) == k.modifiers) found = i;
        }
        ASSERT_GE(found, 0);
        matched[found] = true;
        EXPECT_EQ(k.command, entries[found].cmd);
        EXPECT_TRUE(entries[found].fVirt & FVIRTKEY);
    }
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(matched[i]) << "unlisted entry: key " << entries[i].key << " command " << entries[i].cmd;
}

// The thread's key state decides the modifiers, whatever the real keyboard does.
void hold_modifiers(BYTE modifiers)
{
    BYTE keys[256] = {};
    // 0x80 is the bit for a key that is down. SetKeyboardState replaces all 256 states, so
    // modifiers held for the case before are released by the zeros.
    if (modifiers & FCONTROL) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    if (modifiers & FALT) keys[VK_MENU] = keys[VK_LMENU] = 0x80;
    if (modifiers & FSHIFT) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
    ::SetKeyboardState(keys);
}

MSG key_down(HWND target, WORD key, BYTE modifiers)
{
    MSG message = {};
    message.hwnd = target;
    // With Alt held the system reports a key as a system key, context bit set.
    message.message = (modifiers & FALT) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    message.wParam = key;
    // The 1 is the repeat count and bit 29 the context code, so Alt+1 gives 0x20000001 and Ctrl+W
    // gives 1.
    message.lParam = 1 | ((modifiers & FALT) ? (1 << 29) : 0);
    message.time = ::GetTickCount();
    return message;
}

TEST(accelerators, each_listed_key_translates_to_its_command)
{
    command_window target;
    ASSERT_NE(nullptr, target.accelerators);
    for (const key_case& k : listed_keys) {
        SCOPED_TRACE(k.keys);
        target.commands.clear();
        hold_modifiers(k.modifiers);
        MSG message = key_down(target.handle, k.key, k.modifiers);
        EXPECT_NE(0, ::TranslateAcceleratorW(target.handle, target.accelerators, &message));
        // Exactly one command must have come, and the assertion also guards the index used next.
        ASSERT_EQ(1u, target.commands.size());
        EXPECT_EQ(k.command, LOWORD(target.commands[0]));
        EXPECT_EQ(1, HIWORD(target.commands[0])) << "sent as an accelerator";
    }
    hold_modifiers(0);
}

TEST(accelerators, keys_without_their_modifier_or_with_another_are_not_translated)
{
    // Each case is a near miss of a listed key: the modifier dropped, one added, or a digit past
    // the end of a group. The command field is not read here.
    const key_case unlisted[] = {
        {"1 alone", '1', 0, 0},
        {"O alone", 'O', 0, 0},
        {"Ctrl+Space", VK_SPACE, FCONTROL, 0},
        {"Alt+5", '5', FALT, 0},
        {"Alt+6", '6', FALT, 0},
        {"Ctrl+Shift+6", '6', FCONTROL | FSHIFT, 0},
        {"Ctrl+7", '7', FCONTROL, 0},
    };
    command_window target;
    for (const key_case& k : unlisted) {
        SCOPED_TRACE(k.keys);
        target.commands.clear();
        hold_modifiers(k.modifiers);
        MSG message = key_down(target.handle, k.key, k.modifiers);
        EXPECT_EQ(0, ::TranslateAcceleratorW(target.handle, target.accelerators, &message));
        EXPECT_TRUE(target.commands.empty());
    }
    hold_modifiers(0);
}

} // namespace
