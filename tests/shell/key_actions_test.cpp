// Which keys seek, change the volume, go full screen and show or move the
// subtitles, and which media keys become the panel's commands.
#include "shell/key_actions.h"

#include "resource.h"
#include "utility/platform.h"

#include <gtest/gtest.h>

namespace {

// The flags stand in the order Ctrl, Shift, Alt, as the case names below show.
const held_modifiers none{false, false, false};
const held_modifiers control{true, false, false};
const held_modifiers shift{false, true, false};
const held_modifiers alt{false, false, true};

// Goes through the table with one call of action_for_key a row. A key that is not taken gives
// key_action::none, and the rows expecting it matter as much as the others: they keep a shortcut
// from firing with a modifier or key it was not meant for.
TEST(key_actions, each_key_has_its_action)
{
    const struct {
        const char* keys;
        // Virtual key codes, not characters: a letter's code is its capital whether Shift is held
        // or not, so Shift shows only in the modifiers.
        unsigned int key;
        held_modifiers modifiers;
        // True for the repeats that come while a key is held. Ctrl+Left held gives seek_back_long
        // again and again, while M held gives none; otherwise one long press would mute and unmute
        // many times. Period does not repeat either, though it steps.
        bool repeated;
        key_action expected;
    } cases[] = {
        {"Left", VK_LEFT, none, false, key_action::seek_back},
        {"Right", VK_RIGHT, none, false, key_action::seek_forward},
        {"Ctrl+Left", VK_LEFT, control, false, key_action::seek_back_long},
        {"Ctrl+Right", VK_RIGHT, control, false, key_action::seek_forward_long},
        {"Home", VK_HOME, none, false, key_action::seek_start},
        {"Up", VK_UP, none, false, key_action::volume_up},
        {"Down", VK_DOWN, none, false, key_action::volume_down},
        {"M", 'M', none, false, key_action::mute},
        {"Enter", VK_RETURN, none, false, key_action::full_screen},
        {"F", 'F', none, false, key_action::full_screen},
        {"Escape", VK_ESCAPE, none, false, key_action::leave_full_screen},
        {"V", 'V', none, false, key_action::subtitles},
        {"Z", 'Z', none, false, key_action::subtitles_earlier},
        {"X", 'X', none, false, key_action::subtitles_later},
        {"Period", VK_OEM_PERIOD, none, false, key_action::frame_step},
        // Held down: the steps repeat, the toggles do not.
        {"Right held", VK_RIGHT, none, true, key_action::seek_forward},
        {"Ctrl+Left held", VK_LEFT, control, true, key_action::seek_back_long},
        {"Home held", VK_HOME, none, true, key_action::seek_start},
        {"Up held", VK_UP, none, true, key_action::volume_up},
        {"M held", 'M', none, true, key_action::none},
        {"Enter held", VK_RETURN, none, true, key_action::none},
        {"F held", 'F', none, true, key_action::none},
        {"Escape held", VK_ESCAPE, none, true, key_action::none},
        {"V held", 'V', none, true, key_action::none},
        {"Z held", 'Z', none, true, key_action::subtitles_earlier},
        {"X held", 'X', none, true, key_action::subtitles_later},
        {"Period held", VK_OEM_PERIOD, none, true, key_action::none},
        // Other modifiers leave the keys alone.
        {"Ctrl+Home", VK_HOME, control, false, key_action::none},
        {"Ctrl+Up", VK_UP, control, false, key_action::none},
        {"Ctrl+M", 'M', control, false, key_action::none},
        {"Ctrl+F", 'F', control, false, key_action::none},
        {"Ctrl+Period", VK_OEM_PERIOD, control, false, key_action::none},
        {"Shift+Right", VK_RIGHT, shift, false, key_action::none},
        {"Shift+F", 'F', shift, false, key_action::none},
        {"Ctrl+V", 'V', control, false, key_action::none},
        {"Shift+Z", 'Z', shift, false, key_action::none},
        {"Alt+X", 'X', alt, false, key_action::none},
        {"Alt+Enter", VK_RETURN, alt, false, key_action::none},
        {"Alt+Left", VK_LEFT, alt, false, key_action::none},
        // Keys that are someone else's.
        {"Space", VK_SPACE, none, false, key_action::none},
        {"PageDown", VK_NEXT, none, false, key_action::none},
        {"End", VK_END, none, false, key_action::none},
        {"N", 'N', none, false, key_action::none},
        // The keypad's decimal point is not Period.
        {"Decimal", VK_DECIMAL, none, false, key_action::none},
    };
    // The row's key names go with a failure, as the codes alone say little.
    for (const auto& c : cases) EXPECT_EQ(c.expected, action_for_key(c.key, c.modifiers, c.repeated)) << c.keys;
}

TEST(key_actions, seeks_move_five_seconds_or_a_minute)
{
    // Offsets count in units of 100 nanoseconds, 10,000,000 to the second, so five seconds are
    // 50,000,000 and a minute is 600,000,000. Back is negative.
    const std::int64_t second = 10000000;
    EXPECT_EQ(-5 * second, seek_offset(key_action::seek_back));
    EXPECT_EQ(5 * second, seek_offset(key_action::seek_forward));
    EXPECT_EQ(-60 * second, seek_offset(key_action::seek_back_long));
    EXPECT_EQ(60 * second, seek_offset(key_action::seek_forward_long));
    // 0 means there is no relative step. seek_start goes to a fixed place and volume_up does not
    // seek, so a caller cannot tell the two apart by the offset and has to look at the action.
    EXPECT_EQ(0, seek_offset(key_action::seek_start));
    EXPECT_EQ(0, seek_offset(key_action::volume_up));
}

TEST(key_actions, media_keys_are_the_panels_commands_and_volume_keys_the_systems)
{
    // Play has a command of its own, while Pause shares ID_PLAY_PAUSE with the toggle key. The
    // volume keys, a browser key and 0 itself give 0, which is how a caller learns that the panel
    // has no command for the key.
    const struct {
        int app_command;
        int command;
    } cases[] = {
        {APPCOMMAND_MEDIA_PLAY_PAUSE, ID_PLAY_PAUSE},
        {APPCOMMAND_MEDIA_PLAY, ID_PLAY},
        {APPCOMMAND_MEDIA_PAUSE, ID_PLAY_PAUSE},
        {APPCOMMAND_MEDIA_STOP, ID_STOP},
        {APPCOMMAND_MEDIA_NEXTTRACK, ID_NEXT},
        {APPCOMMAND_MEDIA_PREVIOUSTRACK, ID_PREVIOUS},
        {APPCOMMAND_VOLUME_UP, 0},
        {APPCOMMAND_VOLUME_DOWN, 0},
        {APPCOMMAND_VOLUME_MUTE, 0},
        {APPCOMMAND_BROWSER_BACKWARD, 0},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.command, command_for_app_command(c.app_command)) << c.app_command;
}

} // namespace
