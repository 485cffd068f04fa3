#include "render/on_screen_notice.h"

#include <gtest/gtest.h>

namespace {

struct fade_case {
    std::int64_t elapsed;
    float alpha;
};

TEST(notice_alpha, is_whole_then_fades_linearly_to_nothing)
{
    const fade_case cases[] = {
        {-100, 1.0f},  // a clock that went back
        {0, 1.0f},     {1499, 1.0f}, {1500, 1.0f}, {1625, 0.75f},
        {1750, 0.5f},  {1999, 0.002f}, {2000, 0.0f}, {100000, 0.0f},
    };
    for (const fade_case& c : cases) EXPECT_NEAR(c.alpha, notice_alpha(c.elapsed), 1e-4f) << c.elapsed << " ms";
}

TEST(on_screen_notice, shows_its_text_until_the_fade_ends)
{
    on_screen_notice notice;
    EXPECT_FALSE(notice.animating(0));
    EXPECT_EQ(L"", notice.text_at(0));
    EXPECT_EQ(0.0f, notice.alpha_at(0));

    notice.show(L"Volume 45 %", 10000);
    struct {
        std::int64_t now;
        bool animating;
        const wchar_t* text;
    } const cases[] = {
        {10000, true, L"Volume 45 %"},
        {11500, true, L"Volume 45 %"},
        {11999, true, L"Volume 45 %"},
        {12000, false, L""},
        {20000, false, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.animating, notice.animating(c.now)) << c.now;
        EXPECT_EQ(std::wstring(c.text), notice.text_at(c.now)) << c.now;
    }
    EXPECT_EQ(12000, notice.animating_until());
}

TEST(on_screen_notice, a_repeated_notice_starts_over_at_full_strength)
{
    on_screen_notice notice;
    notice.show(L"Cannot seek", 0);
    EXPECT_LT(notice.alpha_at(1800), 1.0f);
    notice.show(L"Cannot seek", 1800);
    EXPECT_EQ(1.0f, notice.alpha_at(1800));
    EXPECT_EQ(3800, notice.animating_until());
    // An empty text is no notice at all.
    notice.show(L"", 4000);
    EXPECT_FALSE(notice.animating(4000));
}

TEST(on_screen_notice, needs_frames_while_it_changes_and_one_to_go)
{
    on_screen_notice notice;
    EXPECT_FALSE(notice.needs_frame(0));
    notice.show(L"Muted", 1000);
    // Frames drawn along the way: each later one differs while it animates.
    for (std::int64_t now : {1000, 1400, 2600, 2999}) {
        EXPECT_TRUE(notice.needs_frame(now)) << now;
        notice.drawn(now);
    }
    // Past its end: the last frame drawn still shows it faintly.
    EXPECT_TRUE(notice.needs_frame(3000));
    notice.drawn(3000);
    EXPECT_FALSE(notice.needs_frame(3000));
    EXPECT_FALSE(notice.needs_frame(9000));
    // No frame drawn while it was up (a minimised window): one takes it
    // away only if one showed it.
    notice.show(L"Volume 50 %", 10000);
    EXPECT_FALSE(notice.needs_frame(13000));
}

TEST(notice_corner, is_inside_the_pictures_top_left_corner_below_the_title_bar)
{
    struct {
        dimensions picture;
        dimensions client;
        float scale;
        POINT expected;
    } const cases[] = {
        {{640, 480}, {640, 480}, 1.0f, {10, 20}},
        // Full screen, bars at the sides and above and below.
        {{1440, 1080}, {1920, 1080}, 1.0f, {250, 20}},
        {{1920, 800}, {1920, 1080}, 1.0f, {10, 150}},
        // An odd leftover pixel goes right and below, as the picture's does.
        {{639, 479}, {640, 480}, 1.0f, {10, 20}},
        {{100, 100}, {103, 143}, 1.0f, {11, 31}},
        // A letterbox crop makes the picture larger than the window.
        {{640, 640}, {640, 360}, 1.0f, {10, 20}},
        // At 144 and 120 DPI the margin and the title bar's band scale.
        {{640, 480}, {640, 480}, 1.5f, {15, 30}},
        {{1920, 800}, {1920, 1080}, 1.5f, {15, 155}},
        {{640, 480}, {640, 480}, 1.25f, {13, 25}},
    };
    for (const auto& c : cases) {
        const POINT at = notice_corner(c.picture, c.client, c.scale);
        EXPECT_EQ(c.expected.x, at.x) << c.picture.width << "x" << c.picture.height << " at " << c.scale;
        EXPECT_EQ(c.expected.y, at.y) << c.picture.width << "x" << c.picture.height << " at " << c.scale;
    }
}

} // namespace
