// The notice of a change made from the keyboard, the wheel or a media key:
// one text, shown at full strength for a while after it is given and then
// fading out. Times are milliseconds of one steady clock.
#pragma once

#include "player/dimensions.h"
#include "utility/platform.h"

#include <cstdint>
#include <string>

namespace notice_timing {
// Shown whole this long after it is given,
const std::int64_t steady_ms = 1500;
// then fading out over this long.
const std::int64_t fade_ms = 500;
} // namespace notice_timing

// The notice's text height, and its distance from the picture's left edge
// (and the window's right one, where it wraps), at 96 DPI; both scale with
// the display.
const int notice_height = 18;
const int notice_margin = 10;

// The notice's top-left corner in the client area: inside the picture's
// top-left corner (the picture is centred in the client, and may be larger
// than it), clear of the title bar's band, at the display scale.
POINT notice_corner(dimensions picture, dimensions client, float scale);

// The notice's strength (0..1) `elapsed` ms after it was given: 1 until the
// fade starts (also for a clock that went back), falling linearly to 0.
float notice_alpha(std::int64_t elapsed);

class on_screen_notice {
public:
    // A new text (or the same again) starts the notice over.
    void show(const std::wstring& text, std::int64_t now);
    // The text while it can be seen, else empty.
    const std::wstring& text_at(std::int64_t now) const;
    float alpha_at(std::int64_t now) const;
    // Whether a frame drawn at `now` differs from one drawn later: the
    // notice is animating (shown, or fading) until animating_until().
    bool animating(std::int64_t now) const { return !text.empty() && now < animating_until(); }
    std::int64_t animating_until() const { return shown_at + notice_timing::steady_ms + notice_timing::fade_ms; }
    // A frame drawn at `now` showed the notice as it stood then.
    void drawn(std::int64_t now) { showing = alpha_at(now) > 0.0f; }
    // Whether the next frame drawn at `now` would differ from the last one
    // drawn: while it animates, and once more after, to take it away.
    bool needs_frame(std::int64_t now) const { return animating(now) || showing; }

private:
    std::wstring text;
    std::int64_t shown_at = 0;
    bool showing = false;
};
