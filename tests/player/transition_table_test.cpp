/*
 * Checks the player's state machine as plain data, without creating a player. One test holds a
 * second, hand-written copy of the state and event grid and compares it with transition_table cell
 * by cell, so a change to the table must be repeated here. The other ties the numeric values of
 * the states and events to their texts, and those same values index the table.
 */
#include "player/player_state.h"
#include "player/tolvik.h"

#include <gtest/gtest.h>

namespace {

// Handlers are only compared, never called, so no tolvik object is needed.
typedef std::uint64_t (tolvik::*handler)();

struct cell_case {
    player_state state;
    player_event event;
    handler expected_handler;
    // Order counts, because vectors compare element by element: {S, Pl} does not match {Pl, S}.
    // Empty means the event is refused in that state.
    std::vector<player_state> expected_results;
};

const player_state U = player_state::unloaded, S = player_state::stopped, Pa = player_state::paused,
                   Pl = player_state::playing;

TEST(transition_table, every_cell_has_its_handler_and_ordered_results)
{
    using E = player_event;
    // Pause and play share a handler in each state: do_play from stopped, do_resume from paused,
    // do_pause from playing.
    const std::vector<cell_case> cells = {
        {U, E::load, &tolvik::do_load, {S}},
        {U, E::stop, nullptr, {}}, {U, E::pause, nullptr, {}}, {U, E::play, nullptr, {}},
        {U, E::unload, nullptr, {}}, {U, E::ending, nullptr, {}}, {U, E::previous, nullptr, {}},
        {U, E::next, nullptr, {}}, {U, E::rwnd, nullptr, {}}, {U, E::ffwd, nullptr, {}},

        {S, E::load, nullptr, {}}, {S, E::stop, nullptr, {}},
        {S, E::pause, &tolvik::do_play, {Pl}}, {S, E::play, &tolvik::do_play, {Pl}},
        {S, E::unload, &tolvik::do_unload, {U}}, {S, E::ending, nullptr, {}},
        {S, E::previous, &tolvik::do_previous, {S, Pl}}, {S, E::next, &tolvik::do_next, {S, Pl}},
        {S, E::rwnd, nullptr, {}}, {S, E::ffwd, nullptr, {}},

        {Pa, E::load, nullptr, {}}, {Pa, E::stop, &tolvik::do_stop, {S}},
        {Pa, E::pause, &tolvik::do_resume, {Pl}}, {Pa, E::play, &tolvik::do_resume, {Pl}},
        {Pa, E::unload, nullptr, {}}, {Pa, E::ending, nullptr, {}},
        {Pa, E::previous, &tolvik::do_previous, {S, Pl}}, {Pa, E::next, &tolvik::do_next, {S, Pl}},
        {Pa, E::rwnd, nullptr, {}}, {Pa, E::ffwd, nullptr, {}},

        {Pl, E::load, nullptr, {}}, {Pl, E::stop, &tolvik::do_stop, {S}},
        {Pl, E::pause, &tolvik::do_pause, {Pa}}, {Pl, E::play, &tolvik::do_pause, {Pa}},
        {Pl, E::unload, nullptr, {}}, {Pl, E::ending, &tolvik::do_ending, {S, Pl}},
        {Pl, E::previous, &tolvik::do_previous, {S, Pl}}, {Pl, E::next, &tolvik::do_next, {S, Pl}},
        {Pl, E::rwnd, &tolvik::do_rwnd, {Pl}}, {Pl, E::ffwd, &tolvik::do_ffwd, {Pl}},
    };
    // Four states by ten events make 40 rows. A new state or event changes the product and stops
    // the test here until its rows are added.
    ASSERT_EQ(size_t(player_state_count * player_event_count), cells.size());
    for (const cell_case& c : cells) {
        const transition& t = transition_table[static_cast<int>(c.state)][static_cast<int>(c.event)];
        // Names the cell in a failure message, since the loop carries on after a failed EXPECT.
        SCOPED_TRACE(std::string(state_name(c.state)) + " + " + event_name(c.event));
        EXPECT_TRUE(t.handler == c.expected_handler);
        EXPECT_EQ(c.expected_results, t.result_states);
        // Permitted exactly when there are results; permitted cells have a handler.
        EXPECT_EQ(t.result_states.empty(), t.handler == nullptr);
    }
}

TEST(player_state, names_and_the_texts_of_other_values)
{
    // 4 and -1 lie just past either end, and both must give "error".
    const std::pair<int, const char*> states[] = {
        {0, "unloaded"}, {1, "stopped"}, {2, "paused"}, {3, "playing"}, {4, "error"}, {-1, "error"}};
    for (const auto& s : states) EXPECT_STREQ(s.second, state_name(static_cast<player_state>(s.first)));
    const std::pair<int, const char*> events[] = {
        {0, "load"}, {1, "stop"}, {2, "pause"}, {3, "play"}, {4, "unload"}, {5, "ending"},
        {6, "previous"}, {7, "next"}, {8, "rwnd"}, {9, "ffwd"}, {10, "(not an event)"}, {-1, "(not an event)"}};
    for (const auto& e : events) EXPECT_STREQ(e.second, event_name(static_cast<player_event>(e.first)));
}

} // namespace
