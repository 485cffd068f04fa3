// The player-core operations that only the on-screen controls use.
#include "player/tolvik.h"

#include "controls/controls_layout.h"
#include "utility/scoped_lock.h"

void tolvik::set_volume(float volume)
{
    const long level = controls::audio_volume(volume);
    if (state == player_state::unloaded) return;
    utility::scoped_lock hold(player_lock);
    // An unload may have finished between the test above and the lock.
    if (state == player_state::unloaded) return;
    // A graph that cannot take the level keeps its own; nothing to report.
    basic_audio->put_Volume(level);
}

void tolvik::toggle_full_screen()
{
    utility::scoped_lock hold(size_lock);
    full_screen = !full_screen;
}
