#include "shell/pointer_rest.h"

pointer_state read_pointer(HWND window)
{
    pointer_state state{};
    if (!::GetCursorPos(&state.position)) {
        // No pointer to read (a secure desktop): nothing rests anywhere.
        state.busy = true;
        return state;
    }
    // A modal dialogue disables its owner, which then takes no input: the
    // pointer is over the dialogue's business, not the picture's.
    state.over_picture = ::WindowFromPoint(state.position) == window && ::IsWindowEnabled(window);
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof(thread);
    const bool in_menu = ::GetGUIThreadInfo(::GetCurrentThreadId(), &thread) &&
                         (thread.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE | GUI_INMOVESIZE));
    state.busy = in_menu || ::GetCapture() != nullptr;
    return state;
}

LONGLONG pointer_rest::resting_since(LONGLONG now, LONGLONG last_activity, const pointer_state& pointer)
{
    // The first tick has nothing to compare with: the window's own
    // activity tells when the pointer last moved.
    const bool moved = previous && (previous->x != pointer.position.x || previous->y != pointer.position.y);
    previous = pointer.position;
    if (moved || !pointer.over_picture || pointer.busy) return now;
    return last_activity;
}

bool rested_long_enough(LONGLONG now, LONGLONG since, LONGLONG frequency)
{
    return (now - since) / frequency > 3;
}
