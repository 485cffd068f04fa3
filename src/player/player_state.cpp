/*
 * Gives states and events their texts and defines the table of permitted transitions. The current
 * state picks the row and the event the column, so the order of both must match the enum values.
 * Pause and play share a handler in every row and so act as one toggle: play from stopped, resume
 * from paused, pause from playing. Unload is accepted only when stopped, so a playing or paused
 * medium has to be stopped first.
 */
#include "player/player_state.h"

#include "player/tolvik.h"

const char* state_name(player_state s)
{
    switch (s) {
    case player_state::unloaded: return "unloaded";
    case player_state::stopped: return "stopped";
    case player_state::paused: return "paused";
    case player_state::playing: return "playing";
    }
    // Reached only by a value outside the enum; without a default label a compiler can warn about
    // a state left out above.
    return "error";
}

const char* event_name(player_event e)
{
    switch (e) {
    case player_event::load: return "load";
    case player_event::stop: return "stop";
    case player_event::pause: return "pause";
    case player_event::play: return "play";
    case player_event::unload: return "unload";
    case player_event::ending: return "ending";
    case player_event::previous: return "previous";
    case player_event::next: return "next";
    case player_event::rwnd: return "rwnd";
    case player_event::ffwd: return "ffwd";
    }
    return "(not an event)";
}

bool loads_medium(player_event e)
{
    // An ending counts because do_ending can reach do_load through open_entry.
    return e == player_event::load || e == player_event::previous || e == player_event::next ||
           e == player_event::ending;
}

namespace {

const player_state s_stopped = player_state::stopped;
const player_state s_paused = player_state::paused;
const player_state s_playing = player_state::playing;
const player_state s_unloaded = player_state::unloaded;

// The empty state list marks the refusal, and the handler is null. It has to stand above the
// table, whose cells copy it during initialisation.
const transition refused = {nullptr, {}};

} // namespace

// Columns: load, stop, pause, play, unload, ending, previous, next, rwnd, ffwd.
const transition transition_table[player_state_count][player_event_count] = {
    // unloaded
    {{&tolvik::do_load, {s_stopped}}, refused, refused, refused, refused, refused, refused, refused, refused, refused},
    // stopped
    {refused, refused, {&tolvik::do_play, {s_playing}}, {&tolvik::do_play, {s_playing}},
     {&tolvik::do_unload, {s_unloaded}}, refused, {&tolvik::do_previous, {s_stopped, s_playing}},
     {&tolvik::do_next, {s_stopped, s_playing}}, refused, refused},
    // paused
    {refused, {&tolvik::do_stop, {s_stopped}}, {&tolvik::do_resume, {s_playing}}, {&tolvik::do_resume, {s_playing}},
     refused, refused, {&tolvik::do_previous, {s_stopped, s_playing}}, {&tolvik::do_next, {s_stopped, s_playing}},
     refused, refused},
    // playing
    {refused, {&tolvik::do_stop, {s_stopped}}, {&tolvik::do_pause, {s_paused}}, {&tolvik::do_pause, {s_paused}},
     refused, {&tolvik::do_ending, {s_stopped, s_playing}}, {&tolvik::do_previous, {s_stopped, s_playing}},
     {&tolvik::do_next, {s_stopped, s_playing}}, {&tolvik::do_rwnd, {s_playing}}, {&tolvik::do_ffwd, {s_playing}}},
};
