// The volume: the level the user chose, from the marker, the keys and the
// wheel, kept across media and set on each new graph.
#include "player/tolvik.h"

#include "controls/controls_layout.h"
#include "player/player_notices.h"
#include "render/volume_level.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"

#include <limits>

namespace {

// A change of the chosen level from the keys or the wheel, carried out on
// the graph, traced and shown; noted for after a load that holds the lock.
// `change` takes the setting and the level shown now.
template <class Change>
void change_volume(tolvik& player, Change change)
{
    if (player.state == player_state::unloaded) return;
    utility::scoped_try_lock hold(player.player_lock);
    if (!hold.locked) {
        player.after_load([&player, change] { change_volume(player, change); });
        return;
    }
    if (!player.basic_audio) return;
    change(player.volume, player.shown_volume());
    player.apply_volume();
    player.trace_volume();
    player.show_notice(volume_notice(player.volume.applied(), player.volume.is_muted()));
}

} // namespace

float tolvik::shown_volume()
{
    utility::scoped_lock hold(player_lock);
    // The graph decides, not the state: after a load that raised, the
    // player is stopped without the graph's interfaces, and shows silence.
    double decibels = -std::numeric_limits<double>::infinity();
    if (state != player_state::unloaded && basic_audio) {
        long level = 0;  // full volume when the graph cannot tell
        if (FAILED(basic_audio->get_Volume(&level))) level = 0;
        decibels = level / 100.0;
    }
    return linear_volume(decibels);
}

void tolvik::apply_volume()
{
    utility::scoped_lock hold(player_lock);
    if (!basic_audio) return;
    // A graph that cannot take the level keeps its own; nothing to report.
    basic_audio->put_Volume(controls::audio_volume(volume.applied()));
}

void tolvik::trace_volume()
{
    utility::scoped_lock hold(player_lock);
    long taken = 0;
    if (!basic_audio || FAILED(basic_audio->get_Volume(&taken))) return;
    utility::dout << "volume " << std::dec << controls::audio_volume(volume.applied()) << ": the graph has " << taken
                  << std::endl;
}

void tolvik::step_volume(int steps)
{
    if (steps == 0) return;
    change_volume(*this, [steps](controls::volume_setting& setting, float shown) { setting.step(shown, steps); });
}

void tolvik::toggle_mute()
{
    change_volume(*this, [](controls::volume_setting& setting, float shown) { setting.toggle_mute(shown); });
}
