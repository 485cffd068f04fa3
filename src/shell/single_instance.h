// One player window for the media the shell opens: a tolvik started while
// another runs (a double click in Explorer, "Open with") hands its media to
// the running one, which makes them the playlist and plays the first, as a
// drop of several files does; then it ends. The running one is found by a
// named mutex that it holds for its life and by its window class, and takes
// the media as WM_COPYDATA. Started with no media, a second tolvik opens a
// window of its own.
#pragma once

#include "utility/owned_handle.h"
#include "utility/platform.h"

#include <string>
#include <vector>

namespace single_instance {

// The tag of a WM_COPYDATA that carries media (COPYDATASTRUCT::dwData).
const ULONG_PTR media_tag = 0x746f6c76;  // "tolv"

// The player's mutex: per session, as the windows a user sees are.
extern const wchar_t mutex_name[];

// The media as one block of text: each name followed by a null character.
std::wstring encode(const std::vector<std::wstring>& media);
// The names of such a block (of the given size in bytes); false, and no
// names, when it is not one: an odd size, no null at its end, an empty name.
bool decode(const void* data, size_t bytes, std::vector<std::wstring>& media);
// The media of a WM_COPYDATA when it carries them (its tag and a block).
bool received_media(const COPYDATASTRUCT* data, std::vector<std::wstring>& media);

// The mutex of the given name, created or opened; first() tells whether
// this process made it (and holds it).
class claim {
public:
    explicit claim(const wchar_t* name);
    bool first() const { return made_it; }
    HANDLE mutex() const { return handle.get(); }

private:
    utility::owned_handle handle;
    bool made_it;
};

// Gives the media to the window of the given class that the mutex's owner
// shows, waiting up to the time for it to appear. True when that window took
// them; false when it refused them or never came, or when the owner ended
// (this process holds the mutex then and is the player itself).
bool hand_over(const claim& running, const wchar_t* window_class, const std::vector<std::wstring>& media,
               DWORD wait_ms);

} // namespace single_instance
