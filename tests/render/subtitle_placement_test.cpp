// Where the subtitles go: the visible part of the picture, their size, and
// their corner against the bands and the picture's edges.
#include "render/subtitle_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace subtitle_layout;

// Spells out a rectangle so that one comparison covers all four edges and a failure prints them;
// RECT has no operator== of its own.
std::string describe(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) + ","
           + std::to_string(r.bottom);
}

TEST(subtitle_layout, the_visible_picture_sets_size_and_wrap)
{
    // The picture is centred in the client area and cut to it: 1024 - 720 leaves 304, so 152
    // above. Text height is the visible height / 18, rounded to the nearest and at least 12: 480 /
    // 18 = 26.7 gives 27, 600 / 18 = 33.3 gives 33. The wrap is nine tenths of the visible width,
    // rounded down: 312 gives 280.8, so 280.
    const struct {
        const char* what;
        dimensions picture;
        dimensions client;
        RECT visible;
        int height;
        int wrap;
    } cases[] = {
        {"at its own size", {640, 480}, {640, 480}, {0, 0, 640, 480}, 27, 576},
        {"bars above and below", {1280, 720}, {1280, 1024}, {0, 152, 1280, 872}, 40, 1152},
        {"bars at the sides", {1440, 1080}, {1920, 1080}, {240, 0, 1680, 1080}, 60, 1296},
        {"an odd leftover pixel after it", {639, 479}, {640, 480}, {0, 0, 639, 479}, 27, 575},
        {"cropped: taller than the window", {640, 640}, {640, 360}, {0, 0, 640, 360}, 20, 576},
        {"zoomed past both edges", {2000, 1500}, {800, 600}, {0, 0, 800, 600}, 33, 720},
        {"small: never below 12 pixels", {160, 120}, {160, 120}, {0, 0, 160, 120}, 12, 144},
        {"216 high rounds to 12", {288, 216}, {288, 216}, {0, 0, 288, 216}, 12, 259},
        {"234 high rounds to 13", {312, 234}, {312, 234}, {0, 0, 312, 234}, 13, 280},
    };
    for (const auto& c : cases) {
        const RECT visible = visible_picture(c.picture, c.client);
        EXPECT_EQ(describe(c.visible), describe(visible)) << c.what;
        EXPECT_EQ(c.height, text_height(visible)) << c.what;
        EXPECT_EQ(c.wrap, wrap_width(visible)) << c.what;
    }
}

TEST(subtitle_layout, corner_is_centred_near_the_bottom_or_the_top_clear_of_the_bands)
{
    const RECT whole{0, 0, 640, 480};
    // The first number is the top of the panel, the second the bottom of the title bar; in a
    // window 480 high these values cover nothing.
    const bands hidden{480, 0};
    // The margin is half the text height, rounded down: 27 gives 13. At the bottom, y is the
    // lesser of picture bottom and panel top, minus image height and margin: 440 - 40 - 13 = 387.
    // At the top it is the greater of picture top and title bar bottom, plus the margin: 16 + 13 =
    // 29. x centres the image: (640 - 201) / 2 gives 219. Neither goes below the picture's own
    // left or top: 440 - 500 - 13 = -73 becomes 0.
    const struct {
        const char* what;
        RECT visible;
        bands covered;
        dimensions extent;
        int height;
        bool top;
        POINT expected;
    } cases[] = {
        {"bottom, bands hidden", whole, hidden, {200, 40}, 27, false, {220, 427}},
        {"bottom, above the panel", whole, {440, 16}, {200, 40}, 27, false, {220, 387}},
        {"bottom, the panel half faded in", whole, {460, 8}, {200, 40}, 27, false, {220, 407}},
        {"top, bands hidden", whole, hidden, {200, 40}, 27, true, {220, 13}},
        {"top, below the title bar", whole, {440, 16}, {200, 40}, 27, true, {220, 29}},
        // Letterbox bars: the picture's own edge counts, the panel over the
        // bar below does not reach it.
        {"bottom, picture above the panel", {0, 152, 1280, 872}, {984, 16}, {400, 60}, 40, false, {440, 792}},
        {"bottom, panel over the picture", {0, 152, 1280, 872}, {800, 16}, {400, 60}, 40, false, {440, 720}},
        {"top, picture below the title bar", {0, 152, 1280, 872}, {984, 16}, {400, 60}, 40, true, {440, 172}},
        {"bottom, bars at the sides", {240, 0, 1680, 1080}, {1080, 0}, {600, 70}, 60, false, {660, 980}},
        // An image wider or taller than the picture keeps to its top-left.
        {"wider than the picture", whole, hidden, {700, 40}, 27, false, {0, 427}},
        {"taller than the room", whole, {440, 16}, {200, 500}, 27, false, {220, 0}},
        {"taller than the room, letterboxed", {0, 152, 1280, 872}, {984, 16}, {400, 900}, 40, false, {440, 152}},
        {"odd leftover rounds left", whole, hidden, {201, 40}, 27, false, {219, 427}},
    };
    for (const auto& c : cases) {
        const POINT at = corner(c.visible, c.covered, c.extent, c.height, c.top);
        EXPECT_EQ(c.expected.x, at.x) << c.what;
        EXPECT_EQ(c.expected.y, at.y) << c.what;
    }
}

TEST(subtitle_layout, cues_shown_together_stack_earliest_on_top)
{
    // The cues hold pointers to these strings, which must therefore outlive them.
    const std::wstring first = L"Earlier line one\nline two";
    const std::wstring second = L"Later";
    subtitles::shown cues{};
    // With a count of 0 no text pointer is set, and the result is empty.
    EXPECT_EQ(L"", stacked(cues));
    cues.texts[0] = &first;
    cues.count = 1;
    EXPECT_EQ(first, stacked(cues));
    cues.texts[1] = &second;
    cues.count = 2;
    EXPECT_EQ(L"Earlier line one\nline two\nLater", stacked(cues));
}

} // namespace
