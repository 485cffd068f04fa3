// The player-core operations that only the on-screen controls use.
#include "player/tolvik.h"

#include "utility/scoped_lock.h"

void tolvik::set_volume(float volume_level)
{
    if (state == player_state::unloaded) return;
    // During a load the marker's level waits for the graph it builds.
    utility::scoped_try_lock hold(player_lock);
    if (!hold.locked) {
        after_load([this, volume_level] { set_volume(volume_level); });
        return;
    }
    // The graph decides, not the state: an unload may have finished since
    // the test above, and between an unload and the reload of a playlist
    // move (or after a reload that failed) the state is still playing.
    if (!basic_audio) return;
    // Placing the marker unmutes.
    volume.set(volume_level);
    apply_volume();
}

void tolvik::toggle_full_screen()
{
    utility::scoped_lock hold(size_lock);
    full_screen = !full_screen;
}
