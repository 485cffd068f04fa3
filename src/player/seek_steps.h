// The seek keys' bookkeeping: presses are collected between frames and
// turned into one target per frame. A press that follows the last one
// closely moves from the last target, not from where the graph says it is
// (a graph that has just been asked to seek may still report the old
// position), so a held key steps evenly and never piles up seeks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// What one press asks for: a move by an offset (100-ns units) or to the start.
struct seek_step {
    bool to_start;
    std::int64_t offset;
};

// Presses this close together (ms) continue from the last target. The
// keyboard's auto-repeat is far quicker; a pause longer than this means the
// user watched, and the graph's position is the one to move from.
const std::int64_t seek_sequence_gap_ms = 400;

class seek_steps {
public:
    // A press at time now (ms, any monotonic origin). A press that is the
    // key's auto-repeat is told apart: a refusal is reported once a press.
    void press(seek_step step, std::int64_t now, bool repeated);
    bool pending() const { return !steps.empty(); }
    // Whether the presses waiting include one that is not an auto-repeat.
    bool pending_fresh_press() const { return fresh; }
    // The target of the waiting presses in a medium of the given duration,
    // each press clamped to 0..duration in turn; position is where the graph
    // is. The presses are taken; the target becomes the last target.
    std::int64_t take_target(std::int64_t position, std::int64_t duration);
    // The waiting presses cannot be carried out: they and the last target go.
    void refuse();

private:
    std::vector<seek_step> steps;
    bool fresh = false;
    bool from_last_target = false;
    std::optional<std::int64_t> last_target;
    std::optional<std::int64_t> last_press;
};
