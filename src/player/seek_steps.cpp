#include "player/seek_steps.h"

#include <algorithm>

void seek_steps::press(seek_step step, std::int64_t now, bool repeated)
{
    // The first press of a batch decides where the batch starts from.
    if (steps.empty())
        from_last_target = last_target && last_press && now - *last_press < seek_sequence_gap_ms;
    steps.push_back(step);
    if (!repeated) fresh = true;
    last_press = now;
}

std::int64_t seek_steps::take_target(std::int64_t position, std::int64_t duration)
{
    const std::int64_t end = std::max<std::int64_t>(duration, 0);
    std::int64_t target = std::clamp<std::int64_t>(from_last_target ? *last_target : position, 0, end);
    for (const seek_step& step : steps) {
        if (step.to_start) {
            target = 0;
            continue;
        }
        // Offsets are a minute at most and positions a medium's length:
        // the sum cannot overflow before the clamp.
        target = std::clamp<std::int64_t>(target + step.offset, 0, end);
    }
    steps.clear();
    fresh = false;
    last_target = target;
    return target;
}

void seek_steps::refuse()
{
    steps.clear();
    fresh = false;
    last_target.reset();
}

void seek_steps::run_until_frame(std::uint32_t frames_before, std::int64_t now)
{
    running_for_frame = true;
    frames_at_seek = frames_before;
    run_since = now;
}

bool seek_steps::take_pause_due(std::uint32_t frames_now, std::int64_t now)
{
    // A press that waits seeks this frame, and its seek pauses the graph.
    if (!running_for_frame || pending()) return false;
    if (frames_now == frames_at_seek && now - run_since < seek_frame_wait_ms) return false;
    running_for_frame = false;
    return true;
}
