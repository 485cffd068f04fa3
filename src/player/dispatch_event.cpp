#include "player/tolvik.h"

#include "utility/debug_stream.h"

void tolvik::dispatch_event(player_event e)
{
    const player_state s = state;
    const int column = static_cast<int>(e);
    // Only 0..9 are ever queued; anything else is refused without touching the table.
    const transition* cell =
        column >= 0 && column < player_event_count ? &transition_table[static_cast<int>(s)][column] : nullptr;
    if (cell == nullptr || cell->result_states.empty()) {
        utility::dout << "the event " << event_name(e) << " is not permitted in state " << state_name(s) << std::endl;
        return;
    }
    utility::dout << "current state: " << state_name(s) << std::endl;
    // The cell chosen by the state before the call decides; a handler that
    // throws, or answers outside its list, leaves the state as it was.
    const std::uint64_t index = (this->*cell->handler)();
    const player_state next_state = cell->result_states.at(static_cast<size_t>(index));
    state = next_state;
    utility::dout << "new state: " << state_name(next_state) << std::endl;
}
