/*
 * Checks the window and picture sizing rules as plain arithmetic, without a real window. Most
 * tests are tables that put each row through one rule; the refit test chains them, from the stored
 * window size to the even size requested and the picture. sized_window then plays the loop in
 * which a requested size comes back as WM_SIZE and may cause another fit. The refit_gate that
 * decides on this keeps state between calls, so one gate has to see a whole sequence in order.
 */
#include "shell/sizing_rules.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

// Printers for failure messages; internal so that other test files may have their own.
static std::ostream& operator<<(std::ostream& out, dimensions d) { return out << d.width << " x " << d.height; }

// Stands in the global namespace, where RECT itself is declared, so that gtest's streaming finds
// it by argument-dependent lookup.
static std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using sizing::refit_step;

// RECT is a C structure without operator==, so EXPECT_EQ cannot compare two of them. The tests use
// this and stream the result to show its numbers.
bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(sizing_rules, preset_ratios_map_from_their_menu_ids)
{
    struct row {
        int aspect_mode;
        int letterbox_mode;
        double value;
        // Kept beside the double because some rules divide in single precision, where 2.4 is
        // slightly too large: 1920 / 2.4f falls just short of 800 and truncates to 799.
        float single;
    };
    const row rows[] = {
        {ID_ASPECT_4_3, ID_LETTERBOX_4_3, 1.3333333333333333, 1.3333334f},
        {ID_ASPECT_14_9, ID_LETTERBOX_14_9, 1.5555555555555556, 1.5555556f},
        {ID_ASPECT_16_9, ID_LETTERBOX_16_9, 1.7777777777777777, 1.7777778f},
        {ID_ASPECT_1_85, ID_LETTERBOX_1_85, 1.85, 1.85f},
        {ID_ASPECT_2_40, ID_LETTERBOX_2_40, 2.4, 2.4f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.aspect_mode);
        // The video's own ratio is 1.25, unlike any preset, so a mode that fell back to the video
        // would be noticed.
        EXPECT_EQ(r.value, sizing::display_aspect(r.aspect_mode, {720, 576}));
        const auto crop = sizing::letterbox_ratio(r.letterbox_mode);
        ASSERT_TRUE(crop.has_value());
        EXPECT_EQ(r.value, crop->value);
        EXPECT_EQ(r.single, crop->single);
        EXPECT_EQ(static_cast<float>(r.value), crop->single);
    }
    // Original AR is the video's own ratio; No Letterboxing and ids outside
    // the two groups have no ratio.
    EXPECT_EQ(1.25, sizing::display_aspect(ID_ASPECT_ORIGINAL, {720, 576}));
    EXPECT_EQ(1280.0 / 536.0, sizing::display_aspect(ID_ASPECT_ORIGINAL, {1280, 536}));
    // The ids just outside the group catch a range check that is off by one, and the aspect id
    // shows that the two menus' ids are not interchangeable.
    for (int id : {ID_LETTERBOX_NONE, ID_LETTERBOX_NONE - 1, ID_LETTERBOX_2_40 + 1, ID_ASPECT_4_3})
        EXPECT_FALSE(sizing::letterbox_ratio(id).has_value()) << id;
    for (int id : {ID_ASPECT_ORIGINAL, ID_ASPECT_2_40 + 1, ID_LETTERBOX_4_3})
        EXPECT_FALSE(sizing::aspect_ratio(id).has_value()) << id;
}

// One refit: windowed, the computed window size, limited to the work area
// with its shape kept, is stored and its even version requested; full screen
// the window keeps the monitor's size. Then the picture, and the minimum
// tracking size for the display aspect.
TEST(sizing_rules, refit_gives_window_picture_and_minimum_size)
{
    struct row {
        const char* name;
        dimensions video;
        dimensions window;
        int zoom_mode;
        int aspect_mode;
        int letterbox_mode;
        bool full_screen;
        // `stored` is what the player keeps and may be odd; `requested` is what the system is
        // asked for, with both sides even. Full-screen rows leave `requested` empty, as it is not
        // checked there.
        dimensions stored;
        dimensions requested;
        dimensions picture;
        dimensions min_track;
        dimensions work_area = {1920, 1040};
    };
    const dimensions monitor{1920, 1080};
    const dimensions large{2560, 1440};
    const dimensions whole{1920, 1080};
    // The 720x576 row at 200% on the large monitor, step by step: the zoom gives 1440 x 1152, 16:9
    // widens that to a picture of 2048 x 1152, and the 2.40:1 crop leaves 2048 / 2.4 = 853 rows,
    // requested as 852. On 1920 x 1080 the same window is scaled down to 1920 x 799. The rows
    // named "WM_SIZE refit" start from the size the system gave and must end at the same numbers,
    // or the refits would not settle.
    const row rows[] = {
        {"640x480 at 100%", {640, 480}, {640, 480}, ID_ZOOM_100, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false,
         {640, 480}, {640, 480}, {640, 480}, {160, 120}},
        {"720x576 at 16:9 is widened", {720, 576}, {640, 480}, ID_ZOOM_100, ID_ASPECT_16_9, ID_LETTERBOX_NONE,
         false, {1024, 576}, {1024, 576}, {1024, 576}, {160, 90}},
        {"720x480 at 4:3 is heightened", {720, 480}, {640, 480}, ID_ZOOM_100, ID_ASPECT_4_3, ID_LETTERBOX_NONE,
         false, {720, 540}, {720, 540}, {720, 540}, {160, 120}},
        {"16:9 Original crops 120 rows", {640, 480}, {640, 480}, ID_ZOOM_100, ID_ASPECT_ORIGINAL,
         ID_LETTERBOX_16_9, false, {640, 360}, {640, 360}, {640, 480}, {160, 120}},
        {"4:3 Original in a 16:9 frame crops the sides", {720, 576}, {640, 480}, ID_ZOOM_100, ID_ASPECT_16_9,
         ID_LETTERBOX_4_3, false, {768, 576}, {768, 576}, {1024, 576}, {160, 90}},
        {"720x576 200% 16:9 2.40:1 Original on a large monitor", {720, 576}, {640, 480}, ID_ZOOM_200,
         ID_ASPECT_16_9, ID_LETTERBOX_2_40, false, {2048, 853}, {2048, 852}, {2048, 1152}, {160, 90}, large},
        {"its WM_SIZE refit with 852 rows", {720, 576}, {2048, 852}, ID_ZOOM_200, ID_ASPECT_16_9,
         ID_LETTERBOX_2_40, false, {2048, 853}, {2048, 852}, {2048, 1152}, {160, 90}, large},
        {"the same on 1920 x 1080 keeps the 2.40:1 shape", {720, 576}, {640, 480}, ID_ZOOM_200, ID_ASPECT_16_9,
         ID_LETTERBOX_2_40, false, {1920, 799}, {1920, 798}, {1920, 1080}, {160, 90}, whole},
        {"its WM_SIZE refit with 798 rows", {720, 576}, {1920, 798}, ID_ZOOM_200, ID_ASPECT_16_9,
         ID_LETTERBOX_2_40, false, {1920, 799}, {1920, 798}, {1920, 1080}, {160, 90}, whole},
        {"3840x2160 at 100% fills a 1920 x 1080 work area", {3840, 2160}, {640, 480}, ID_ZOOM_100,
         ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false, {1920, 1080}, {1920, 1080}, {1920, 1080}, {160, 90}, whole},
        {"3840x2160 above a task bar is as high as the work area", {3840, 2160}, {640, 480}, ID_ZOOM_100,
         ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false, {1848, 1040}, {1848, 1040}, {1848, 1040}, {160, 90}},
        {"3840x2160 at 50% fits as it is", {3840, 2160}, {1920, 1080}, ID_ZOOM_50, ID_ASPECT_ORIGINAL,
         ID_LETTERBOX_NONE, false, {1920, 1080}, {1920, 1080}, {1920, 1080}, {160, 90}, whole},
        {"3840x2160 at 2.40:1 is as wide as the work area", {3840, 2160}, {640, 480}, ID_ZOOM_100, ID_ASPECT_2_40,
         ID_LETTERBOX_NONE, false, {1920, 800}, {1920, 800}, {1920, 800}, {160, 66}, whole},
        {"1280x720 at 200% fills a 1920 x 1080 work area", {1280, 720}, {640, 480}, ID_ZOOM_200,
         ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false, {1920, 1080}, {1920, 1080}, {1920, 1080}, {160, 90}, whole},
        {"1280x720 at 200% and 4:3", {1280, 720}, {1920, 1080}, ID_ZOOM_200, ID_ASPECT_4_3, ID_LETTERBOX_NONE,
         false, {1440, 1080}, {1440, 1080}, {1440, 1080}, {160, 120}, whole},
        {"4096x2160 on 1600 x 900: an odd height, an even request", {4096, 2160}, {640, 480}, ID_ZOOM_100,
         ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false, {1600, 843}, {1600, 842}, {1600, 843}, {160, 84},
         {1600, 900}},
        {"Free widened to 16:9 beyond the work area", {640, 480}, {1800, 1350}, ID_ZOOM_FREE, ID_ASPECT_16_9,
         ID_LETTERBOX_NONE, false, {1920, 1080}, {1920, 1080}, {1920, 1080}, {160, 90}, whole},
        {"the crop of 2.40:1 Original is single precision", {640, 480}, {640, 480}, ID_ZOOM_100,
         ID_ASPECT_2_40, ID_LETTERBOX_2_40, false, {1152, 479}, {1152, 478}, {1152, 480}, {160, 66}},
        {"1280x720 at 50%", {1280, 720}, {640, 480}, ID_ZOOM_50, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false,
         {640, 360}, {640, 360}, {640, 360}, {160, 90}},
        {"640x480 at 16:9 is 853 wide", {640, 480}, {640, 480}, ID_ZOOM_100, ID_ASPECT_16_9, ID_LETTERBOX_NONE,
         false, {853, 480}, {852, 480}, {853, 480}, {160, 90}},
        {"2.40:1 minimum", {640, 480}, {640, 480}, ID_ZOOM_100, ID_ASPECT_2_40, ID_LETTERBOX_NONE, false,
         {1152, 480}, {1152, 480}, {1152, 480}, {160, 66}},
        {"Alt+1", {640, 480}, {640, 480}, ID_ZOOM_50, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false, {320, 240},
         {320, 240}, {320, 240}, {160, 120}},
        {"Alt+2", {640, 480}, {320, 240}, ID_ZOOM_100, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false, {640, 480},
         {640, 480}, {640, 480}, {160, 120}},
        {"Alt+3", {640, 480}, {640, 480}, ID_ZOOM_200, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, false, {1280, 960},
         {1280, 960}, {1280, 960}, {160, 120}},
        {"Free scales by the window width", {640, 480}, {1000, 700}, ID_ZOOM_FREE, ID_ASPECT_ORIGINAL,
         ID_LETTERBOX_NONE, false, {1000, 750}, {1000, 750}, {1000, 750}, {160, 120}},
        {"Free scale loses a pixel to truncation", {720, 576}, {1008, 806}, ID_ZOOM_FREE, ID_ASPECT_ORIGINAL,
         ID_LETTERBOX_NONE, false, {1007, 806}, {1006, 806}, {1007, 806}, {160, 128}},
        {"Free widened to 16:9", {640, 480}, {1000, 562}, ID_ZOOM_FREE, ID_ASPECT_16_9, ID_LETTERBOX_NONE, false,
         {1333, 750}, {1332, 750}, {1333, 750}, {160, 90}},
        {"full screen, 4:3 video", {640, 480}, monitor, ID_ZOOM_100, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, true,
         monitor, {}, {1440, 1080}, {160, 120}},
        {"full screen, 4:3 video, 16:9 Original", {640, 480}, monitor, ID_ZOOM_100, ID_ASPECT_ORIGINAL,
         ID_LETTERBOX_16_9, true, monitor, {}, {1920, 1440}, {160, 120}},
        {"full screen at 2.40:1 fits in single precision", {640, 480}, monitor, ID_ZOOM_100, ID_ASPECT_2_40,
         ID_LETTERBOX_NONE, true, monitor, {}, {1920, 799}, {160, 66}},
        {"full screen 2.40:1 Original extends in double", {640, 480}, monitor, ID_ZOOM_100, ID_ASPECT_2_40,
         ID_LETTERBOX_2_40, true, monitor, {}, {1920, 800}, {160, 66}},
        {"full screen 4:3 Original in a 16:9 frame", {720, 576}, monitor, ID_ZOOM_200, ID_ASPECT_16_9,
         ID_LETTERBOX_4_3, true, monitor, {}, {1920, 1080}, {160, 90}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Full screen skips the fit, so the window keeps the monitor's size and only the picture
        // is worked out.
        dimensions stored = r.window;
        if (!r.full_screen) {
            stored = sizing::fit_window(r.video, r.window, r.zoom_mode, r.aspect_mode, r.letterbox_mode,
                                        r.work_area);
            EXPECT_EQ(r.requested, sizing::even_request(stored));
        }
        EXPECT_EQ(r.stored, stored);
        // The picture is computed from the stored size, not the even one: 640x480 at 16:9 has a
        // picture 853 wide although the window is asked to be 852.
        EXPECT_EQ(r.picture,
                  sizing::update_picture_size(r.video, stored, r.full_screen, r.aspect_mode, r.letterbox_mode));
        const double aspect = sizing::display_aspect(r.aspect_mode, r.video);
        // The smallest width is 160 at scale 1 and the height follows from the display aspect, cut
        // to whole pixels: 160 / 2.4 gives 66. The crop has no part in it.
        EXPECT_EQ(r.min_track, sizing::min_max(monitor, {1920, 1040}, r.full_screen, aspect, 1.0).min_track_size);
    }
}

TEST(sizing_rules, full_screen_picture_is_the_largest_fit_of_the_ratio)
{
    struct row {
        const char* name;
        dimensions window;
        int aspect_mode;
        int letterbox_mode;
        dimensions picture;
    };
    // With a crop set, the ratio fitted is the crop's: the 4:3 video with the 16:9 crop gives 1920
    // x 1080 here. The refit test above shows update_picture_size extending the same case to the
    // whole picture, 1920 x 1440.
    const row rows[] = {
        {"pillarbox 4:3 on 16:9", {1920, 1080}, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, {1440, 1080}},
        {"letterbox 2.40:1 on 16:10", {1920, 1200}, ID_ASPECT_2_40, ID_LETTERBOX_NONE, {1920, 799}},
        {"equal ratios keep the width", {1920, 1080}, ID_ASPECT_ORIGINAL, ID_LETTERBOX_16_9, {1920, 1080}},
        {"4:3 monitor, 16:9 crop", {1024, 768}, ID_ASPECT_16_9, ID_LETTERBOX_16_9, {1024, 576}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.picture, sizing::fit_picture_to_window({640, 480}, r.window, r.aspect_mode, r.letterbox_mode));
    }
}

TEST(sizing_rules, minmax_limits_the_window_to_the_aspect_inside_the_work_area)
{
    struct row {
        const char* name;
        dimensions monitor;
        dimensions work_area;
        bool full_screen;
        double aspect;
        dimensions limit;
        dimensions min_track;
    };
    // Widths are cut and heights rounded up: 1040 rows at 16:9 allow 1848.9 columns, taken as
    // 1848, while 1280 columns at 2.40:1 need 533.3 rows, taken as 534. A height that comes out
    // whole, such as 720, must not gain a row. Full screen ignores the aspect and takes the whole
    // monitor.
    const row rows[] = {
        {"work area wider than 16:9", {1920, 1080}, {1920, 1040}, false, 1.7777777777777777, {1848, 1040},
         {160, 90}},
        {"work area narrower than 2.40:1, height rounded up", {1280, 1024}, {1280, 984}, false, 2.4, {1280, 534},
         {160, 66}},
        {"work area narrower than 16:9, exact height", {1280, 1024}, {1280, 984}, false, 1.7777777777777777,
         {1280, 720}, {160, 90}},
        {"full screen covers the monitor and its task bar", {1920, 1080}, {1920, 1040}, true,
         1.7777777777777777, {1920, 1080}, {160, 90}},
        {"full screen keeps the minimum of the aspect", {1280, 1024}, {1280, 984}, true, 1.3333333333333333,
         {1280, 1024}, {160, 120}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const sizing::min_max_limits limits = sizing::min_max(r.monitor, r.work_area, r.full_screen, r.aspect, 1.0);
        EXPECT_EQ(r.limit, limits.max_size);
        EXPECT_EQ(r.limit, limits.max_track_size);
        EXPECT_EQ(r.min_track, limits.min_track_size);
        EXPECT_EQ(0, limits.max_position.x);
        EXPECT_EQ(0, limits.max_position.y);

        MINMAXINFO info;
        // apply_min_max must leave the reserved member alone, so it gets values of its own that
        // are checked at the end.
        info.ptReserved = POINT{11, 12};
        // No expected value is -7, so a member that apply_min_max failed to set would show.
        info.ptMaxSize = info.ptMaxPosition = info.ptMaxTrackSize = info.ptMinTrackSize = POINT{-7, -7};
        sizing::apply_min_max(limits, info);
        EXPECT_EQ(r.limit.width, info.ptMaxSize.x);
        EXPECT_EQ(r.limit.height, info.ptMaxSize.y);
        EXPECT_EQ(0, info.ptMaxPosition.x);
        EXPECT_EQ(0, info.ptMaxPosition.y);
        EXPECT_EQ(r.limit.width, info.ptMaxTrackSize.x);
        EXPECT_EQ(r.limit.height, info.ptMaxTrackSize.y);
        EXPECT_EQ(r.min_track.width, info.ptMinTrackSize.x);
        EXPECT_EQ(r.min_track.height, info.ptMinTrackSize.y);
        EXPECT_EQ(11, info.ptReserved.x);
        EXPECT_EQ(12, info.ptReserved.y);
    }
}

TEST(sizing_rules, on_sizing_keeps_the_aspect_by_moving_the_free_edge)
{
    const double wide = 1.7777777777777777;
    struct row {
        const char* name;
        int edge;
        RECT proposed;
        double aspect;
        RECT expected;
    };
    // Wider proposals are 1600 x 800, narrower ones 1000 x 900; 16:9 of 1600
    // is 900 rows and of 900 rows 1600 columns.
    const row rows[] = {
        {"left", WMSZ_LEFT, {100, 50, 1700, 850}, wide, {100, 50, 1700, 950}},
        {"right", WMSZ_RIGHT, {100, 50, 1100, 950}, wide, {100, 50, 1100, 612}},
        {"top", WMSZ_TOP, {100, 50, 1100, 950}, wide, {100, 50, 1700, 950}},
        {"bottom", WMSZ_BOTTOM, {100, 50, 1700, 850}, wide, {100, 50, 1522, 850}},
        {"top-left, wider", WMSZ_TOPLEFT, {100, 50, 1700, 850}, wide, {100, -50, 1700, 850}},
        {"top-left, narrower", WMSZ_TOPLEFT, {100, 50, 1100, 950}, wide, {-500, 50, 1100, 950}},
        {"top-right, wider", WMSZ_TOPRIGHT, {100, 50, 1700, 850}, wide, {100, -50, 1700, 850}},
        {"top-right, narrower", WMSZ_TOPRIGHT, {100, 50, 1100, 950}, wide, {100, 50, 1700, 950}},
        {"bottom-left, wider", WMSZ_BOTTOMLEFT, {100, 50, 1700, 850}, wide, {100, 50, 1700, 950}},
        {"bottom-left, narrower", WMSZ_BOTTOMLEFT, {100, 50, 1100, 950}, wide, {-500, 50, 1100, 950}},
        {"bottom-right, wider", WMSZ_BOTTOMRIGHT, {100, 50, 1700, 850}, wide, {100, 50, 1700, 950}},
        {"bottom-right, narrower", WMSZ_BOTTOMRIGHT, {100, 50, 1100, 950}, wide, {100, 50, 1700, 950}},
        // 1200 / 2.4 is 500 in double; a float division would give 499.
        {"the division is made in double", WMSZ_RIGHT, {0, 0, 1200, 300}, 2.4, {0, 0, 1200, 500}},
        {"truncated toward zero", WMSZ_BOTTOM, {0, 0, 100, 481}, wide, {0, 0, 855, 481}},
        {"unknown edge 0", 0, {100, 50, 1100, 950}, wide, {100, 50, 1100, 950}},
        {"unknown edge 9", 9, {100, 50, 1100, 950}, wide, {100, 50, 1100, 950}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const RECT result = sizing::on_sizing(r.edge, r.proposed, r.aspect);
        EXPECT_TRUE(same_rect(r.expected, result)) << result;
    }
}

TEST(sizing_rules, full_screen_restores_at_the_native_video_size_inside_the_work_area)
{
    struct row {
        const char* name;
        RECT restored;
        dimensions video;
        RECT work_area;
        RECT expected;
    };
    const RECT screen{0, 0, 1920, 1080};
    // Only the top-left corner of the old rectangle counts; its size gives way to the video's,
    // reduced to fit the work area. In the last row 900 + 1280 would end at 2180, so the left edge
    // moves back to 1920 - 1280 = 640, and in the same way the top to 1080 - 720 = 360.
    const row rows[] = {
        {"native size where it was", {100, 100, 1380, 1060}, {640, 480}, screen, {100, 100, 740, 580}},
        {"on a monitor left of the primary", {-1800, 200, -1000, 650}, {1024, 576}, {-1920, 0, 0, 1080},
         {-1800, 200, -776, 776}},
        {"3840x2160 at the size that fits", {100, 100, 740, 580}, {3840, 2160}, screen, {0, 0, 1920, 1080}},
        {"3840x2160 above a task bar", {100, 100, 740, 580}, {3840, 2160}, {0, 0, 1920, 1040},
         {72, 0, 1920, 1040}},
        {"moved in where it would cross the edges", {900, 500, 1540, 980}, {1280, 720}, screen,
         {640, 360, 1920, 1080}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const RECT result = sizing::restored_rectangle(r.restored, r.video, r.work_area);
        EXPECT_TRUE(same_rect(r.expected, result)) << result;
    }
}

TEST(sizing_rules, a_refitted_window_is_kept_inside_the_work_area)
{
    struct row {
        const char* name;
        POINT top_left;
        dimensions size;
        RECT area;
        POINT expected;
    };
    const RECT screen{0, 0, 1920, 1080};
    // The far edges give the largest allowed corner, here 1920 - 1280 = 640 and 1080 - 960 = 120.
    // For a window larger than the area that would be negative, 1920 - 2000 = -80, so the near
    // edges have to win and the corner goes to 0, 0.
    const row rows[] = {
        {"inside stays", {100, 100}, {1280, 960}, screen, {100, 100}},
        {"touching the far edges stays", {640, 120}, {1280, 960}, screen, {640, 120}},
        {"past the right and bottom edges", {700, 300}, {1280, 960}, screen, {640, 120}},
        {"the size of the area goes to its corner", {100, 100}, {1920, 1080}, screen, {0, 0}},
        {"past the left and top edges", {-50, -20}, {640, 480}, screen, {0, 0}},
        {"a work area below a task bar", {100, 10}, {1848, 1040}, {0, 40, 1920, 1080}, {72, 40}},
        {"a monitor left of the primary", {-300, 100}, {1280, 720}, {-1920, 0, 0, 1080}, {-1280, 100}},
        {"larger than the area keeps its top-left on the area", {100, 100}, {2000, 1200}, screen, {0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const POINT placed = sizing::keep_inside(r.top_left, r.size, r.area);
        EXPECT_EQ(r.expected.x, placed.x);
        EXPECT_EQ(r.expected.y, placed.y);
    }
}

// The window side as the sizing sees it: a player's size members, a window
// whose size the "system" changes on request, and the WM_SIZE messages those
// changes send, fed back through a refit rule.
class sized_window {
public:
    using rule = std::function<refit_step(dimensions observed, dimensions window_size, bool loop_ended)>;

    // Both sizes start equal and no message is waiting, so nothing happens before the first refit
    // or resize.
    sized_window(dimensions video, int zoom_mode, int aspect_mode, int letterbox_mode, dimensions size)
        : video(video), zoom_mode(zoom_mode), aspect_mode(aspect_mode), letterbox_mode(letterbox_mode),
          window_size(size), actual(size)
    {
    }

    // refit_window, windowed.
    void refit()
    {
        ++fits;
        // This is the fit without a work area, so sizes here can pass the edge of a screen.
        window_size = sizing::fit_window_to_video(video, window_size, zoom_mode, aspect_mode, letterbox_mode);
        picture = sizing::update_picture_size(video, window_size, false, aspect_mode, letterbox_mode);
        // After this window_size and `actual` may differ by a pixel, for instance 853 and 852
        // rows. The WM_SIZE that follows reports 852, and the rule has to recognise it as the
        // answer to this request.
        resize(sizing::even_request(window_size));
    }

    // SetWindowPos: a changed size sends WM_SIZE.
    void resize(dimensions size)
    {
        // This is what lets a sequence end: a refit that asks for the size the window already has
        // queues no further message.
        if (size == actual)
            return;
        actual = size;
        sizes.push_back(size);
        pending.push_back(size);
    }

    void apply(refit_step step)
    {
        if (step == refit_step::none)
            return;
        // The observed size is taken over before either step, so a fit in the Free zoom scales
        // from the width the window really has. With refit_step::none the stored size stays, even
        // where it is a pixel larger than the actual one.
        window_size = actual;
        if (step == refit_step::picture_only)
            picture = sizing::update_picture_size(video, window_size, false, aspect_mode, letterbox_mode);
        else
            refit();
    }

    // Delivers WM_SIZE messages until none is left; false when more than
    // `limit` arrive, which means the sequence does not end.
    bool deliver(const rule& decide, int limit)
    {
        // Applying a step may queue another message, which this same loop then picks up. A limit
        // of 1 therefore lets one message through and fails on a second.
        while (!pending.empty()) {
            if (limit-- == 0)
                return false;
            pending.pop_front();
            // The rule sees the window's present size, not the one taken from the queue; the
            // queued entry only says that a change happened.
            apply(decide(actual, window_size, false));
        }
        return true;
    }

    // The crop is left out on purpose of the numbers: a border drag follows the display aspect
    // alone.
    double aspect() const { return sizing::display_aspect(aspect_mode, video); }

    dimensions video;
    int zoom_mode;
    int aspect_mode;
    int letterbox_mode;
    dimensions window_size;
    dimensions picture{};
    dimensions actual;
    // Holds only real changes, as resize leaves out a size equal to the last. `alternates` relies
    // on this history of the whole run.
    std::vector<dimensions> sizes;
    std::deque<dimensions> pending;
    int fits = 0;
};

// The rule keeps references to both the gate and the window, so they have to outlive it. The zoom
// mode is read at each call, and the window counts as not full screen.
sized_window::rule gated(sizing::refit_gate& gate, const sized_window& w)
{
    return [&gate, &w](dimensions observed, dimensions window_size, bool loop_ended) {
        return loop_ended ? gate.sizing_ended(observed, window_size, w.zoom_mode, false)
                          : gate.size_changed(observed, window_size, w.zoom_mode, false);
    };
}

// Looks for a size that comes back right after a different one, such as 1000, 1333, 1000, which is
// how two refits undoing each other would look.
bool alternates(const std::vector<dimensions>& sizes)
{
    for (std::size_t i = 2; i < sizes.size(); ++i)
        if (sizes[i] == sizes[i - 2] && sizes[i] != sizes[i - 1])
            return true;
    return false;
}

// A bottom-right border drag in the Free zoom from the fitted start size to
// `target` in four mouse steps, then the end of the sizing loop and every
// WM_SIZE that follows. The window must follow the mouse exactly during the
// drag, settle after at most one fit, and never go back to a size it left.
// Where the display aspect or the crop changes the width, each fit from the
// window's own width would scale it again (by 4/3, 16/15 or 20/27 in the cases
// below), and every odd size would start one more.
TEST(sizing_rules, free_zoom_refits_settle_after_a_user_resize)
{
    struct row {
        const char* name;
        dimensions video;
        int aspect_mode;
        int letterbox_mode;
        dimensions target;
        dimensions stored;
        dimensions settled;
    };
    // The third row in numbers: the drag to 1000 x 700 is held to 16:9 as 1244 x 700. On release
    // the width gives a scale of 1244 / 640, so the video is 1244 x 933, and widening it to 16:9
    // makes 1658 x 933, requested as 1658 x 932. Another fit from 1658 would widen it by 4/3
    // again, which is why only one is allowed.
    const row rows[] = {
        {"own ratio", {640, 480}, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, {1000, 700}, {1000, 750}, {1000, 750}},
        {"own ratio, truncated scale", {720, 576}, ID_ASPECT_ORIGINAL, ID_LETTERBOX_NONE, {1008, 700},
         {1007, 806}, {1006, 806}},
        {"16:9 display of a 4:3 video grows", {640, 480}, ID_ASPECT_16_9, ID_LETTERBOX_NONE, {1000, 700},
         {1658, 933}, {1658, 932}},
        {"2.40:1 display cropped to 16:9 grows", {640, 480}, ID_ASPECT_2_40, ID_LETTERBOX_16_9, {1200, 700},
         {2240, 1260}, {2240, 1260}},
        {"16:9 display cropped to 4:3 grows", {720, 576}, ID_ASPECT_16_9, ID_LETTERBOX_4_3, {1100, 700},
         {1326, 995}, {1326, 994}},
        {"2.40:1 video cropped to 16:9 shrinks", {1920, 800}, ID_ASPECT_ORIGINAL, ID_LETTERBOX_16_9,
         {1500, 700}, {1244, 700}, {1244, 700}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sized_window w(r.video, ID_ZOOM_FREE, r.aspect_mode, r.letterbox_mode, r.video);
        sizing::refit_gate gate;
        const auto rule = gated(gate, w);
        w.refit();
        // The fit at the start may send one WM_SIZE, when the even size differs from the video's;
        // it must not lead to a second.
        ASSERT_TRUE(w.deliver(rule, 1));

        // The drag: WM_SIZING adjusts the proposal, the system applies it and
        // sends WM_SIZE inside the loop.
        RECT rect{100, 100, 100 + w.actual.width, 100 + w.actual.height};
        const dimensions start = w.actual;
        const int fits_before = w.fits;
        for (int step = 1; step <= 4; ++step) {
            RECT proposed = rect;
            // Measured from the size at the start, so rounding does not add up over the steps and
            // the fourth lands exactly on the target.
            proposed.right = rect.left + start.width + (r.target.width - start.width) * step / 4;
            proposed.bottom = rect.top + start.height + (r.target.height - start.height) * step / 4;
            // Has to come before the size change: it tells the gate that a sizing loop is running.
            // Otherwise the Free zoom would do a full fit at each step and pull the border away
            // from the mouse.
            gate.sizing();
            rect = sizing::on_sizing(WMSZ_BOTTOMRIGHT, proposed, w.aspect());
            const dimensions dragged{rect.right - rect.left, rect.bottom - rect.top};
            w.resize(dragged);
            ASSERT_TRUE(w.deliver(rule, 1));
            EXPECT_EQ(dragged, w.actual) << "step " << step;
            EXPECT_EQ(dragged, w.window_size) << "step " << step;
            // During the drag the picture alone is updated, so it still fills the window at each
            // step while the fits wait for the release.
            EXPECT_EQ(sizing::update_picture_size(w.video, dragged, false, w.aspect_mode, w.letterbox_mode),
                      w.picture);
        }
        EXPECT_EQ(fits_before, w.fits);

        // Release: one fit from the dragged size, whose own WM_SIZE ends it.
        const std::size_t sizes_before = w.sizes.size();
        // The end of the loop is reported by hand, as WM_EXITSIZEMOVE would do it, and is the only
        // place in the run where the dragged size gets a full fit.
        w.apply(rule(w.actual, w.window_size, true));
        EXPECT_TRUE(w.deliver(rule, 4));
        EXPECT_EQ(fits_before + 1, w.fits);
        // Stored and actual size may stay a pixel apart, 933 and 932 rows in the third row. The
        // gate must take that difference for its own even request and not for a new size set by
        // the user.
        EXPECT_EQ(r.stored, w.window_size);
        EXPECT_EQ(r.settled, w.actual);
        // One more size at most, or none where the drag already ended on the fitted size, as in
        // the first row with 1000 x 750.
        EXPECT_LE(w.sizes.size(), sizes_before + 1);
        EXPECT_FALSE(alternates(w.sizes));

        // Later moves of the window (their WM_EXITSIZEMOVE) and a repeated
        // WM_SIZE keep the settled size.
        w.apply(rule(w.actual, w.window_size, true));
        w.apply(rule(w.actual, w.window_size, false));
        EXPECT_EQ(fits_before + 1, w.fits);
        EXPECT_EQ(r.settled, w.actual);
    }
}

// In the fixed zooms and full screen every size change refits, as the fit
// there does not depend on the window size: the odd 853 rows end after one
// more refit with the 852 the system gave, and a keyboard sizing loop snaps
// back at each step.
TEST(sizing_rules, fixed_zoom_refits_on_every_size_change)
{
    sized_window w({720, 576}, ID_ZOOM_200, ID_ASPECT_16_9, ID_LETTERBOX_2_40, {640, 480});
    sizing::refit_gate gate;
    const auto rule = gated(gate, w);
    w.refit();
    // The first fit stores 853 rows and requests 852. Its WM_SIZE causes the second fit, which
    // again stores 853 and requests 852; the window already has that, so no message follows and
    // the count stays at two.
    EXPECT_TRUE(w.deliver(rule, 4));
    EXPECT_EQ(2, w.fits);
    EXPECT_EQ((dimensions{2048, 853}), w.window_size);
    EXPECT_EQ((dimensions{2048, 852}), w.actual);
    EXPECT_EQ((dimensions{2048, 1152}), w.picture);

    // Even inside a sizing loop a fixed zoom refits at once: the width of 1800 goes straight back
    // to 2048, where the Free zoom would have waited for the end of the loop.
    gate.sizing();
    w.resize({1800, 852});
    EXPECT_TRUE(w.deliver(rule, 4));
    EXPECT_EQ((dimensions{2048, 852}), w.actual);
    EXPECT_EQ(refit_step::full, gate.sizing_ended(w.actual, w.window_size, ID_ZOOM_200, false));

    // The sizes agree, so the full refit comes only from the change to full screen, which the gate
    // remembers from the call before. Repeated, the same call gives none; a stored size that
    // differs from the observed one gives a full refit again.
    EXPECT_EQ(refit_step::full, gate.size_changed({1920, 1080}, {1920, 1080}, ID_ZOOM_FREE, true)) << "entered";
    EXPECT_EQ(refit_step::none, gate.size_changed({1920, 1080}, {1920, 1080}, ID_ZOOM_FREE, true));
    EXPECT_EQ(refit_step::full, gate.size_changed({1920, 1080}, {1921, 1081}, ID_ZOOM_FREE, true));
    // A sizing loop does not hold back the refit in full screen, not even in the Free zoom.
    gate.sizing();
    EXPECT_EQ(refit_step::full, gate.size_changed({1000, 562}, {1920, 1080}, ID_ZOOM_FREE, true));
}

// A window that already had the monitor's size when it went full screen
// (1280x720 at 200 % on 1920 x 1080), or that is restored to the size it had
// full screen (3840x2160 restored at the size that fits), changes no size;
// the picture is fitted differently windowed and full screen all the same.
TEST(sizing_rules, entering_and_leaving_full_screen_refit_at_the_same_size)
{
    const dimensions screen{1920, 1080};
    for (int zoom : {ID_ZOOM_100, ID_ZOOM_200, ID_ZOOM_FREE}) {
        SCOPED_TRACE(zoom);
        sizing::refit_gate gate;
        // A new gate takes the window to be not full screen, so equal sizes give nothing to do.
        // Each of the following calls differs from the one before in the full-screen flag or in
        // nothing, which shows that the flag alone brings the refit.
        EXPECT_EQ(refit_step::none, gate.size_changed(screen, screen, zoom, false));
        EXPECT_EQ(refit_step::full, gate.size_changed(screen, screen, zoom, true)) << "maximised";
        EXPECT_EQ(refit_step::none, gate.size_changed(screen, screen, zoom, true));
        EXPECT_EQ(refit_step::full, gate.size_changed(screen, screen, zoom, false)) << "restored";
        EXPECT_EQ(refit_step::none, gate.size_changed(screen, screen, zoom, false));
        // With equal sizes the end of a sizing loop, which also follows a mere move of the window,
        // must not refit in any of the three zooms.
        EXPECT_EQ(refit_step::none, gate.sizing_ended(screen, screen, zoom, false));
    }
}

} // namespace

namespace {

TEST(sizing_rules, the_smallest_window_grows_with_the_display_scale)
{
    struct row {
        double scale;
        double aspect;
        dimensions min_track;
    };
    // The width is scaled first and the height worked out from it: 160 * 1.5 = 240, and 240 / 2.4
    // = 100. Scaling the 66 rows of scale 1 would give 99 instead. At 1.25 the width is 200 and
    // 200 / 1.78 = 112.5 is cut to 112.
    const row rows[] = {
        {1.0, 1.7777777777777777, {160, 90}}, {1.5, 1.7777777777777777, {240, 135}},
        {1.5, 1.3333333333333333, {240, 180}}, {1.5, 2.4, {240, 100}},
        {1.25, 1.7777777777777777, {200, 112}}, {2.0, 1.3333333333333333, {320, 240}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << r.scale << " aspect " << r.aspect);
        // The minimum has to be the same windowed and full screen, although the largest sizes
        // differ between the two.
        for (bool full_screen : {false, true})
            EXPECT_EQ(r.min_track,
                      sizing::min_max({1920, 1080}, {1920, 1040}, full_screen, r.aspect, r.scale).min_track_size);
        // The largest sizes do not depend on it.
        EXPECT_EQ(sizing::min_max({1920, 1080}, {1920, 1040}, false, r.aspect, 1.0).max_size,
                  sizing::min_max({1920, 1080}, {1920, 1040}, false, r.aspect, r.scale).max_size);
    }
}

} // namespace
