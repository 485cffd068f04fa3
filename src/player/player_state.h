// The player's states and events, their texts, and the fixed transition
// table that says for each state and event which handler runs and which
// states it may leave the player in.
#pragma once

#include <cstdint>
#include <vector>

enum class player_state : std::int32_t {
    unloaded = 0,
    stopped = 1,
    paused = 2,
    playing = 3,
};

enum class player_event : std::int32_t {
    load = 0,
    stop = 1,
    pause = 2,
    play = 3,
    unload = 4,
    ending = 5,
    previous = 6,
    next = 7,
    rwnd = 8,
    ffwd = 9,
};

const int player_state_count = 4;
const int player_event_count = 10;

// "unloaded" ... "playing"; "error" for any other value.
const char* state_name(player_state s);
// "load" ... "ffwd"; "(not an event)" for any other value.
const char* event_name(player_event e);
// Whether the event's handler may load a medium: load, previous, next and
// an ending, which moves on in the list.
bool loads_medium(player_event e);

class tolvik;

// One cell: permitted exactly when result_states is not empty.
struct transition {
    std::uint64_t (tolvik::*handler)();
    std::vector<player_state> result_states;
};

// [state][event], built during static initialisation and never changed.
extern const transition transition_table[player_state_count][player_event_count];
