#include "controls/player_link.h"

#include "player/tolvik.h"
#include "utility/scoped_lock.h"

dimensions tolvik_link::window_size()
{
    // Read without size_lock: the caption is shortened under the controls'
    // lock from the sizing code, which already holds size_lock, and from the
    // message thread, which does not; taking it here would invert the order.
    return player->window_size;
}

bool tolvik_link::full_screen()
{
    utility::scoped_lock hold(player->size_lock);
    return player->full_screen;
}

void tolvik_link::set_volume(float volume) { player->set_volume(volume); }

void tolvik_link::seek_percent(float percent) { player->seek_percent(percent); }

void tolvik_link::toggle_full_screen() { player->toggle_full_screen(); }

float tolvik_link::display_scale() { return player->main_window.display_scale(); }
