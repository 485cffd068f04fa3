// What the on-screen controls read of the player core and ask it to do.
// The controls reach the core only through this, so that they can also be
// driven over a window and a core of a test's own.
#pragma once

#include "player/dimensions.h"

class tolvik;

class player_link {
public:
    // The main window's size, the layout's extent.
    virtual dimensions window_size() = 0;
    virtual bool full_screen() = 0;
    virtual void set_volume(float volume) = 0;
    virtual void seek_percent(float percent) = 0;
    virtual void toggle_full_screen() = 0;
    // The window's monitor DPI over 96: the factor the controls are drawn at.
    virtual float display_scale() { return 1.0f; }

protected:
    ~player_link() = default;
};

// The link to the player core itself.
class tolvik_link : public player_link {
public:
    explicit tolvik_link(tolvik* player) : player(player) {}
    virtual ~tolvik_link() = default;

    dimensions window_size() override;
    bool full_screen() override;
    void set_volume(float volume) override;
    void seek_percent(float percent) override;
    void toggle_full_screen() override;
    float display_scale() override;

    tolvik* player;
};
