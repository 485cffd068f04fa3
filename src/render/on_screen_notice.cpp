/*
 * Places a short text over the picture and derives its visibility from the time since it was
 * given. No timer runs: each query compares the caller's clock with the stored start, so all
 * callers must use the same clock.
 */
#include "render/on_screen_notice.h"

#include "render/frame_geometry.h"
#include "shell/display_scale.h"

#include <algorithm>

namespace {

// Below the title bar's band (16 pixels at 96 DPI) with room to spare.
const int below_title_bar = 20;

} // namespace

POINT notice_corner(dimensions picture, dimensions client, float scale)
{
    const int margin = scaled_pixels(notice_margin, scale);
    const int left = std::max<int>(0, picture_start(client.width, picture.width));
    const int top = std::max<int>(0, picture_start(client.height, picture.height));
    // With the picture's top at 0 and 96 DPI, the band's 20 wins over the margin's 10.
    return POINT{left + margin, std::max(top + margin, scaled_pixels(below_title_bar, scale))};
}

float notice_alpha(std::int64_t elapsed)
{
    using namespace notice_timing;
    if (elapsed < steady_ms) return 1.0f;
    if (elapsed >= steady_ms + fade_ms) return 0.0f;
    // At 1750 ms this gives 1 - 250 / 500 = 0.5.
    return 1.0f - static_cast<float>(elapsed - steady_ms) / static_cast<float>(fade_ms);
}

void on_screen_notice::show(const std::wstring& shown, std::int64_t now)
{
    text = shown;
    shown_at = now;
}

const std::wstring& on_screen_notice::text_at(std::int64_t now) const
{
    // Static, so the returned reference outlives the call.
    static const std::wstring none;
    return animating(now) ? text : none;
}

float on_screen_notice::alpha_at(std::int64_t now) const
{
    if (!animating(now)) return 0.0f;
    return notice_alpha(now - shown_at);
}
