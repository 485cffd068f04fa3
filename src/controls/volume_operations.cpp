// The volume: the level the user chose, from the marker, the keys and the
// wheel, kept across media and set on each new graph.
#include "player/tolvik.h"

#include "controls/controls_layout.h"
#include "player/player_notices.h"
#include "render/volume_level.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"

#include <limits>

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
    if (state == player_state::unloaded || steps == 0) return;
    // During a load the step waits for the graph it builds.
    utility::scoped_try_lock hold(player_lock);
    if (!hold.locked) {
        after_load([this, steps] { step_volume(steps); });
        return;
    }
    if (!basic_audio) return;
    volume.step(shown_volume(), steps);
    apply_volume();
    trace_volume();
    show_notice(volume_notice(volume.applied(), volume.is_muted()));
}

void tolvik::toggle_mute()
{
    if (state == player_state::unloaded) return;
    utility::scoped_try_lock hold(player_lock);
    if (!hold.locked) {
        after_load([this] { toggle_mute(); });
        return;
    }
    if (!basic_audio) return;
    volume.toggle_mute(shown_volume());
    apply_volume();
    trace_volume();
    show_notice(volume_notice(volume.applied(), volume.is_muted()));
}
