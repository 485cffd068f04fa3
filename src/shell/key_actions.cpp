#include "shell/key_actions.h"

#include "resource.h"
#include "utility/platform.h"

namespace {

const std::int64_t units_per_second = 10000000;

} // namespace

key_action action_for_key(unsigned int key, held_modifiers modifiers, bool repeated)
{
    // Alt keys are the system's (and the accelerators'); Shift is left for later.
    if (modifiers.alt || modifiers.shift) return key_action::none;
    if (modifiers.control) {
        if (key == VK_LEFT) return key_action::seek_back_long;
        if (key == VK_RIGHT) return key_action::seek_forward_long;
        return key_action::none;
    }
    switch (key) {
    case VK_LEFT: return key_action::seek_back;
    case VK_RIGHT: return key_action::seek_forward;
    case VK_HOME: return key_action::seek_start;
    case VK_UP: return key_action::volume_up;
    case VK_DOWN: return key_action::volume_down;
    case 'Z': return key_action::subtitles_earlier;
    case 'X': return key_action::subtitles_later;
    default: break;
    }
    // A toggle held down would flicker on and off.
    if (repeated) return key_action::none;
    switch (key) {
    case 'M': return key_action::mute;
    case VK_RETURN:
    case 'F': return key_action::full_screen;
    case VK_ESCAPE: return key_action::leave_full_screen;
    case 'V': return key_action::subtitles;
    // One frame a press: a held key would queue steps faster than the
    // graph shows them.
    case VK_OEM_PERIOD: return key_action::frame_step;
    default: return key_action::none;
    }
}

std::int64_t seek_offset(key_action action)
{
    switch (action) {
    case key_action::seek_back: return -5 * units_per_second;
    case key_action::seek_forward: return 5 * units_per_second;
    case key_action::seek_back_long: return -60 * units_per_second;
    case key_action::seek_forward_long: return 60 * units_per_second;
    default: return 0;
    }
}

int command_for_app_command(int app_command)
{
    switch (app_command) {
    case APPCOMMAND_MEDIA_PLAY_PAUSE: return ID_PLAY_PAUSE;
    case APPCOMMAND_MEDIA_PLAY: return ID_PLAY;
    // The panel has no button that only pauses: its play/pause button.
    case APPCOMMAND_MEDIA_PAUSE: return ID_PLAY_PAUSE;
    case APPCOMMAND_MEDIA_STOP: return ID_STOP;
    case APPCOMMAND_MEDIA_NEXTTRACK: return ID_NEXT;
    case APPCOMMAND_MEDIA_PREVIOUSTRACK: return ID_PREVIOUS;
    default: return 0;
    }
}
