// What the keys that are not accelerators do in the player window: seeking,
// the volume, full screen, the frame step and the subtitles. A key held
// down repeats; the toggles act on its first press only.
#pragma once

#include <cstdint>

enum class key_action {
    none,
    seek_back,          // Left: 5 s
    seek_forward,       // Right: 5 s
    seek_back_long,     // Ctrl+Left: 60 s
    seek_forward_long,  // Ctrl+Right: 60 s
    seek_start,         // Home
    volume_up,          // Up
    volume_down,        // Down
    mute,               // M: mute and unmute
    full_screen,        // Enter, F: on and off
    leave_full_screen,  // Escape
    subtitles,          // V: show and hide
    subtitles_earlier,  // Z: 100 ms
    subtitles_later,    // X: 100 ms
    frame_step,         // Period: the next frame, while paused
};

struct held_modifiers {
    bool control;
    bool shift;
    bool alt;
};

// The action of a key press (a virtual key); repeated = the key's auto-repeat.
key_action action_for_key(unsigned int key, held_modifiers modifiers, bool repeated);

// A seek action's move in 100-ns units (0 for the others).
std::int64_t seek_offset(key_action action);

// The command a media key's WM_APPCOMMAND stands for: the one the panel's
// button of that name sends; 0 for the app commands left to the system.
int command_for_app_command(int app_command);
