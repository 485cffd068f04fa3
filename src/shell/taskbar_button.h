// The window's taskbar button: the playback's progress on it and the
// thumbnail toolbar's Previous, Play/Pause and Next buttons, whose clicks
// come to the window as the panel buttons' WM_COMMANDs (THBN_CLICKED).
// Nothing is called before the shell says the button exists, and where the
// system has no taskbar object nothing is called at all.
#pragma once

#include "player/player_state.h"
#include "shell/taskbar_progress.h"
#include "utility/com_ptr.h"

#include <cstdint>
#include <functional>

// The shell's taskbar object, initialised; raises the failure where there
// is none.
ITaskbarList3Ptr make_taskbar_list();

class taskbar_button {
public:
    // Gives the taskbar object: raises _com_error, or gives none, without one.
    using maker = std::function<ITaskbarList3Ptr()>;
    explicit taskbar_button(maker make = make_taskbar_list);

    // The shell sends this registered message once the button exists, and
    // again after the shell has restarted.
    UINT created_message() const { return created; }

    // The button exists: takes the taskbar object and adds the thumbnail
    // buttons. False when there is no object to show anything with.
    bool button_created(HWND window, player_state state);
    // Brings the button up to the player (the window's timer); `now` in ms.
    void follow(HWND window, player_state state, float percent, std::uint64_t now);
    bool active() const { return list != nullptr; }

private:
    // A failed call gives the object up until the button is made again; only
    // the first failure is traced.
    void give_up(const char* signature, HRESULT hr);

    maker make;
    UINT created;
    ITaskbarList3Ptr list;
    taskbar::shown shown{taskbar::progress::none, taskbar::play_icon::play, 0};
    std::uint64_t value_time = 0;
    bool failure_traced = false;
};

// The timer that has the button follow the player; a state change shows
// within one tick, the value as often as it may change.
const UINT_PTR taskbar_timer = 2;
const UINT taskbar_tick = 250;
