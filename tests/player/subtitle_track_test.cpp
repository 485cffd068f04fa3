// Which cues show at a position: boundaries, overlaps, the bound on how
// many show at once, the delay and when the drawer must rebuild.
#include "player/subtitle_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::int64_t ms = 10000;

subtitles::cue make_cue(std::int64_t start_ms, std::int64_t end_ms, const wchar_t* text, bool top = false)
{
    return {start_ms * ms, end_ms * ms, text, top};
}

std::string shown_text(const subtitles::shown& cues)
{
    std::string out;
    for (std::size_t i = 0; i < cues.count; ++i) {
        if (i > 0) out += '|';
        for (wchar_t c : *cues.texts[i]) out += static_cast<char>(c);
    }
    return out;
}

TEST(subtitle_track, shows_the_cues_holding_the_position)
{
    // In start order, as the reader gives them.
    const subtitles::track cues({
        make_cue(1000, 2500, L"a"),
        make_cue(2000, 3000, L"b"),
        make_cue(2000, 2200, L"c", true),
        make_cue(2500, 4000, L"d"),
        make_cue(6000, 7000, L"e"),
    });
    const struct {
        std::int64_t at_ms;
        const char* expected;
        bool top;
    } cases[] = {
        {0, "", false},
        {999, "", false},
        {1000, "a", false},        // the start is in
        {1999, "a", false},
        {2000, "a|b|c", true},     // overlaps, in start order; one at the top makes them all
        {2199, "a|b|c", true},
        {2200, "a|b", false},      // the end is out
        {2499, "a|b", false},
        {2500, "b|d", false},      // one ends as another starts
        {3000, "d", false},
        {4000, "", false},
        {5000, "", false},
        {6500, "e", false},
        {7000, "", false},
        {-1000, "", false},
    };
    for (const auto& c : cases) {
        const subtitles::shown got = cues.at(c.at_ms * ms);
        EXPECT_EQ(c.expected, shown_text(got)) << c.at_ms;
        EXPECT_EQ(c.top, got.top) << c.at_ms;
    }
}

TEST(subtitle_track, shows_a_bounded_number_at_once)
{
    std::vector<subtitles::cue> crowd;
    const std::size_t count = 10000;
    for (std::size_t i = 0; i < count; ++i) crowd.push_back(make_cue(1000, 2000 + static_cast<std::int64_t>(i), L"x"));
    crowd.push_back(make_cue(1500, 1600, L"late"));
    const subtitles::track cues(crowd);
    EXPECT_EQ(count + 1, cues.most_at_once());
    EXPECT_EQ(1500 * ms, cues.most_at_once_time());  // when the late one joins
    EXPECT_EQ(subtitles::most_shown, cues.at(1550 * ms).count);
    // The earliest started are shown: the late one is not among them.
    std::string first_ones = "x";
    for (std::size_t i = 1; i < subtitles::most_shown; ++i) first_ones += "|x";
    EXPECT_EQ(first_ones, shown_text(cues.at(1550 * ms)));
    // Cue i ends at 2000 + i ms: k ms before the last end (11999 ms), k remain.
    for (std::int64_t k = 0; k <= static_cast<std::int64_t>(subtitles::most_shown) + 1; ++k)
        EXPECT_EQ(std::min<std::size_t>(static_cast<std::size_t>(k), subtitles::most_shown),
                  cues.at((1999 + static_cast<std::int64_t>(count) - k) * ms).count)
            << k;
}

TEST(subtitle_state, delay_moves_the_cues_and_hiding_shows_none)
{
    subtitles::state subtitles_now;
    const std::uint32_t medium = subtitles_now.begin_medium();
    ASSERT_TRUE(subtitles_now.install(
        medium, std::make_shared<const subtitles::track>(std::vector<subtitles::cue>{make_cue(1000, 2500, L"a")}),
        L"a.srt"));
    const struct {
        int steps;  // delay keys pressed before, from none
        std::int64_t at_ms;
        std::size_t shown;
    } cases[] = {
        {0, 1000, 1}, {0, 2499, 1}, {0, 2500, 0},
        // Later by 0.3 s: from 1.3 s to 2.8 s.
        {3, 1299, 0}, {3, 1300, 1}, {3, 2799, 1}, {3, 2800, 0},
        // Earlier by 0.5 s: from 0.5 s to 2.0 s.
        {-5, 499, 0}, {-5, 500, 1}, {-5, 1999, 1}, {-5, 2000, 0},
    };
    for (const auto& c : cases) {
        subtitles_now.shift(-static_cast<int>(subtitles_now.delay() / subtitles::delay_step));
        subtitles_now.shift(c.steps);
        EXPECT_EQ(c.steps * subtitles::delay_step, subtitles_now.delay());
        EXPECT_EQ(c.shown, subtitles_now.texts_at(c.at_ms * ms).cues.count) << c.steps << " steps at " << c.at_ms;
    }
    subtitles_now.shift(-static_cast<int>(subtitles_now.delay() / subtitles::delay_step));
    EXPECT_FALSE(subtitles_now.toggle_visible());
    EXPECT_EQ(0u, subtitles_now.texts_at(1500 * ms).cues.count);
    EXPECT_TRUE(subtitles_now.toggle_visible());
    EXPECT_EQ(1u, subtitles_now.texts_at(1500 * ms).cues.count);
    // Without a video (unloaded) there is nothing to draw them on.
    EXPECT_EQ(0u, subtitles_now.texts_at(1500 * ms, false).cues.count);
}

TEST(subtitle_state, generation_moves_only_when_the_shown_set_changes)
{
    subtitles::state subtitles_now;
    const std::uint32_t medium = subtitles_now.begin_medium();
    const auto track = [](std::vector<subtitles::cue> cues) {
        return std::make_shared<const subtitles::track>(std::move(cues));
    };
    ASSERT_TRUE(subtitles_now.install(medium, track({make_cue(1000, 2000, L"a"), make_cue(1500, 3000, L"b")}), L"1"));
    std::uint32_t generation = subtitles_now.texts_at(0).generation;
    const struct {
        const char* step;
        std::int64_t at_ms;
        bool changes;
    } cases[] = {
        {"still nothing", 500, false}, {"a starts", 1000, true},  {"a still", 1400, false},
        {"b joins", 1500, true},       {"both still", 1900, false}, {"a ends", 2000, true},
        {"b alone", 2900, false},      {"b ends", 3000, true},    {"nothing after", 9000, false},
        {"back to b by a seek", 2500, true},
    };
    for (const auto& c : cases) {
        // The redraw rule's answer comes with the texts, and only once.
        const subtitles::drawn first = subtitles_now.texts_at(c.at_ms * ms);
        EXPECT_EQ(c.changes, first.changed) << c.step;
        EXPECT_EQ(c.changes, first.generation != generation) << c.step;
        const subtitles::drawn again = subtitles_now.texts_at(c.at_ms * ms);
        EXPECT_FALSE(again.changed) << c.step << ", asked again";
        EXPECT_EQ(first.generation, again.generation) << c.step << ", asked again";
        generation = first.generation;
    }
    // Hiding, showing again and a new track each change it.
    subtitles_now.toggle_visible();
    const subtitles::drawn hidden = subtitles_now.texts_at(2500 * ms);
    EXPECT_TRUE(hidden.changed);
    EXPECT_NE(generation, hidden.generation);
    generation = hidden.generation;
    EXPECT_FALSE(subtitles_now.texts_at(2500 * ms).changed);
    subtitles_now.toggle_visible();
    EXPECT_NE(generation, subtitles_now.texts_at(2500 * ms).generation);
    generation = subtitles_now.texts_at(2500 * ms).generation;
    ASSERT_TRUE(subtitles_now.install(medium, track({make_cue(1000, 2000, L"a"), make_cue(1500, 3000, L"b")}), L"2"));
    EXPECT_NE(generation, subtitles_now.texts_at(2500 * ms).generation);
}

TEST(subtitle_state, a_track_belongs_to_its_medium)
{
    subtitles::state subtitles_now;
    const std::uint32_t first = subtitles_now.begin_medium();
    const auto cues = std::make_shared<const subtitles::track>(std::vector<subtitles::cue>{make_cue(0, 1000, L"a")});
    subtitles_now.shift(2);
    ASSERT_TRUE(subtitles_now.install(first, cues, L"a.srt"));
    const std::uint32_t second = subtitles_now.begin_medium();
    // The new medium starts with none, and without the delay.
    EXPECT_FALSE(subtitles_now.has_track());
    EXPECT_EQ(0, subtitles_now.delay());
    EXPECT_EQ(0u, subtitles_now.texts_at(500 * ms).cues.count);
    // Read for the medium before: not shown with this one.
    EXPECT_FALSE(subtitles_now.install(first, cues, L"a.srt"));
    EXPECT_FALSE(subtitles_now.has_track());
    EXPECT_TRUE(subtitles_now.install(second, cues, L"a.srt"));
    EXPECT_EQ(1u, subtitles_now.texts_at(500 * ms).cues.count);
}

TEST(subtitle_state, delay_notice_gives_tenths_with_their_sign)
{
    const struct {
        std::int64_t delay;
        const wchar_t* expected;
    } cases[] = {
        {0, L"Subtitle delay 0.0 s"},
        {-3 * subtitles::delay_step, L"Subtitle delay \u22120.3 s"},
        {12 * subtitles::delay_step, L"Subtitle delay +1.2 s"},
        {-100 * subtitles::delay_step, L"Subtitle delay \u221210.0 s"},
    };
    for (const auto& c : cases) EXPECT_TRUE(subtitles::delay_notice(c.delay) == c.expected) << c.delay;
}

} // namespace
