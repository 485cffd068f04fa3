#include "controls/volume_steps.h"

#include "controls/controls_layout.h"

#include <cmath>

namespace controls {

namespace {

// The graph keeps the level in hundredths of a decibel, which shifts a
// level read back from it by up to about 0.1 %: a step lands on the
// nearest multiple of a step when it is that close to one, so that steps
// up and down come back to where they began.
float on_step_grid(float linear)
{
    const float nearest = std::round(linear / volume_step) * volume_step;
    return std::fabs(linear - nearest) < volume_step / 20.0f ? nearest : linear;
}

} // namespace

void volume_setting::set(float linear)
{
    level = clamp_volume(linear);
    muted = false;
}

void volume_setting::step(float shown, int steps)
{
    set(on_step_grid(clamp_volume(shown) + static_cast<float>(steps) * volume_step));
}

void volume_setting::toggle_mute(float shown)
{
    if (muted) {
        muted = false;
        return;
    }
    level = clamp_volume(shown);
    muted = true;
}

int take_wheel_notches(int& accumulated, int delta)
{
    // Kept small: a delta of any size from a driver cannot overflow the sum.
    accumulated += delta % wheel_notch;
    int notches = delta / wheel_notch + accumulated / wheel_notch;
    accumulated %= wheel_notch;
    return notches;
}

} // namespace controls
