// The level the user chose, as the keys, the wheel and the volume marker
// change it: a linear level 0..1 (the marker's scale) and a mute that keeps
// the level for its end. The graph is new with each medium; this outlives it.
#pragma once

namespace controls {

// One key press or wheel notch moves the level by this much.
const float volume_step = 0.05f;
// A wheel notch's delta.
const int wheel_notch = 120;

class volume_setting {
public:
    // The level the graph is to play at: 0 while muted.
    float applied() const { return muted ? 0.0f : level; }
    bool is_muted() const { return muted; }
    // The marker placed (or a step taken): the level, clamped; unmutes.
    void set(float linear);
    // Steps (up positive) from the level the marker shows now.
    void step(float shown, int steps);
    // Mutes, keeping the level shown; or unmutes back to the level kept.
    void toggle_mute(float shown);

private:
    float level = 1.0f;
    bool muted = false;
};

// Adds a wheel delta to what is left over from earlier ones and returns the
// whole notches in it (up positive); the rest stays for the next delta.
int take_wheel_notches(int& accumulated, int delta);

} // namespace controls
