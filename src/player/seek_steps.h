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
// How long a paused graph run for a seek may wait for its frame (ms).
const std::int64_t seek_frame_wait_ms = 500;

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

    // Under Wine a paused graph is run for a seek until its first frame has
    // come (a paused graph seeked there shows the frame from before the
    // seek). Noted with the count of frames presented before the seek and
    // the time (ms).
    void run_until_frame(std::uint32_t frames_before, std::int64_t now);
    // Whether the graph is now to pause again, once: a frame has come since
    // the seek, or none came in time, and no press waits (the graph is asked
    // once a frame: the next seek goes back to paused itself).
    bool take_pause_due(std::uint32_t frames_now, std::int64_t now);

private:
    std::vector<seek_step> steps;
    bool fresh = false;
    bool from_last_target = false;
    std::optional<std::int64_t> last_target;
    std::optional<std::int64_t> last_press;
    bool running_for_frame = false;
    std::uint32_t frames_at_seek = 0;
    std::int64_t run_since = 0;
};
