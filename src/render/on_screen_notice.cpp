#include "render/on_screen_notice.h"

float notice_alpha(std::int64_t elapsed)
{
    using namespace notice_timing;
    if (elapsed < steady_ms) return 1.0f;
    if (elapsed >= steady_ms + fade_ms) return 0.0f;
    return 1.0f - static_cast<float>(elapsed - steady_ms) / static_cast<float>(fade_ms);
}

void on_screen_notice::show(const std::wstring& shown, std::int64_t now)
{
    text = shown;
    shown_at = now;
}

const std::wstring& on_screen_notice::text_at(std::int64_t now) const
{
    static const std::wstring none;
    return animating(now) ? text : none;
}

float on_screen_notice::alpha_at(std::int64_t now) const
{
    if (!animating(now)) return 0.0f;
    return notice_alpha(now - shown_at);
}
