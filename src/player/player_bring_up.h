// Bringing a player up on the calling thread, which becomes its main
// thread: OLE for the thread, then the core, then (unless only the core is
// wanted) its main window, created and shown, with the scene drawn in it.
// The program starts its player this way and the tests theirs; the core's
// type is a parameter, so that a test can bring up a core of its own
// derived from tolvik.
#pragma once

#include "player/tolvik.h"

// OLE on this thread while the object lives (initialisations nest; one
// that failed is not undone).
class ole_initialisation {
public:
    ole_initialisation();
    ~ole_initialisation();
    ole_initialisation(const ole_initialisation&) = delete;
    ole_initialisation& operator=(const ole_initialisation&) = delete;

private:
    bool initialised;
};

// The core's main window, created and shown, and the scene drawn in it.
void open_main_window(tolvik& player);

enum class bring_up { core_only, with_window };

template <class core = tolvik>
class player_bring_up {
public:
    explicit player_bring_up(bring_up what = bring_up::with_window)
    {
        if (what == bring_up::with_window) open_main_window(made);
    }
    player_bring_up(const player_bring_up&) = delete;
    player_bring_up& operator=(const player_bring_up&) = delete;

    core& player() { return made; }

private:
    // Made before the core and gone after it.
    ole_initialisation ole;
    core made;
};
