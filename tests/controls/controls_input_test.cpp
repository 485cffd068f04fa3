// The controls driven by real mouse messages through a real window's queue:
// which messages they take, what a click on each button and spot posts, the
// two drags with the mouse capture, and what they leave to the window.
#include "controls_fixture.h"

#include "resource.h"
#include "support/message_pump.h"
#include "utility/scope_guard.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using controls_test::controls_window_fixture;
using controls_test::message_record;

// Window coordinates of the controls with both bands shown in a 320 x 240
// window: the panel's top edge is at y 200.
const int panel_top = 200;
// Window y of the upper button row, 213, and below it the lower row, 230. Both lie inside the
// panel, which runs from y 200 to the window's bottom edge at 240.
const int first_row = panel_top + 13;
const int second_row = panel_top + 30;

// One press and release pair with the single message expected from it. When message is 0 the
// command field is not looked at.
struct click_case {
    const char* name;
    POINT press;
    POINT release;
    UINT message;  // 0: nothing posted
    WPARAM command;
};

// Where the button goes up decides the command: a press on stop released on play posts ID_PLAY,
// and a release 9 pixels above play's row, at y 204, posts nothing.
const click_case clicks[] = {
    {"play", {14, first_row}, {14, first_row}, WM_COMMAND, ID_PLAY},
    {"play/pause", {31, first_row}, {31, first_row}, WM_COMMAND, ID_PLAY_PAUSE},
    {"stop", {48, first_row}, {48, first_row}, WM_COMMAND, ID_STOP},
    {"previous", {65, first_row}, {65, first_row}, WM_COMMAND, ID_PREVIOUS},
    {"next", {82, first_row}, {82, first_row}, WM_COMMAND, ID_NEXT},
    {"eject opens a file", {82, second_row}, {82, second_row}, WM_COMMAND, ID_OPEN_FILE},
    {"sleep does nothing", {14, second_row}, {14, second_row}, 0, 0},
    {"asterisk does nothing", {48, second_row}, {48, second_row}, 0, 0},
    {"list does nothing", {65, second_row}, {65, second_row}, 0, 0},
    {"press on stop, release on play", {48, first_row}, {14, first_row}, WM_COMMAND, ID_PLAY},
    {"press on play, release beside it", {14, first_row}, {14, first_row - 9}, 0, 0},
    {"minimise", {296, 4}, {296, 4}, WM_SYSCOMMAND, SC_MINIMIZE},
    {"maximise", {305, 4}, {305, 4}, WM_SYSCOMMAND, SC_MAXIMIZE},
    {"close", {315, 4}, {315, 4}, WM_SYSCOMMAND, SC_CLOSE},
    {"title bar between the spots", {150, 4}, {150, 4}, 0, 0},
};

// The same window at 144 DPI: the panel is 60 pixels high, its top edge at
// y 180, and its buttons and the title spots are where the scaled pictures
// put them.
const int scaled_top = 180;
// The places are the 96-DPI ones times 1.5, rounded to whole pixels. Buttons scale from the left
// edge and the panel's top: stop at x 48 goes to 72, and the rows at 13 and 30 go to 20 and 45.
// The title spots scale from the right edge: minimise, 24 pixels in from 320, is now 36 in, at x
// 284. Two cases must miss, the old place of next and a point just under close, so that spots left
// unscaled or made too tall are noticed.
const click_case scaled_clicks[] = {
    {"play", {21, scaled_top + 20}, {21, scaled_top + 20}, WM_COMMAND, ID_PLAY},
    {"play/pause", {47, scaled_top + 20}, {47, scaled_top + 20}, WM_COMMAND, ID_PLAY_PAUSE},
    {"stop", {72, scaled_top + 20}, {72, scaled_top + 20}, WM_COMMAND, ID_STOP},
    {"previous", {98, scaled_top + 20}, {98, scaled_top + 20}, WM_COMMAND, ID_PREVIOUS},
    {"next", {123, scaled_top + 20}, {123, scaled_top + 20}, WM_COMMAND, ID_NEXT},
    {"eject opens a file", {123, scaled_top + 45}, {123, scaled_top + 45}, WM_COMMAND, ID_OPEN_FILE},
    {"next's 96-DPI place", {82, 213}, {82, 213}, 0, 0},
    {"minimise", {284, 6}, {284, 6}, WM_SYSCOMMAND, SC_MINIMIZE},
    {"maximise", {298, 6}, {298, 6}, WM_SYSCOMMAND, SC_MAXIMIZE},
    {"close", {312, 12}, {312, 12}, WM_SYSCOMMAND, SC_CLOSE},
    {"below close", {312, 14}, {312, 14}, 0, 0},
};

// Runs a table of clicks through the real window, so that the 96-DPI and the 144-DPI tests differ
// only in their table and in the scale set on the player beforehand.
class controls_input : public controls_window_fixture {
protected:
    // An ASSERT that fails in here returns from this helper only: the remaining cases are skipped,
    // but the calling test goes on with its next statement.
    void expect_clicks(const click_case* cases, std::size_t count)
    {
        // A pointer and a count have no range to loop over, so the cases are copied into a vector
        // first.
        for (const click_case& c : std::vector<click_case>(cases, cases + count)) {
            SCOPED_TRACE(c.name);
            // New controls for each case, so that nothing of the previous click is carried over.
            // They learn the player's scale only when show_bands runs its frames, which therefore
            // has to come before the press.
            controls.reset(new player_controls(&player, &owner));
            show_bands();
            // The owner outlives the controls, so its record still holds the previous case's
            // commands, which would be counted again below.
            owner.received.clear();

            mouse(WM_LBUTTONDOWN, c.press.x, c.press.y, MK_LBUTTON);
            EXPECT_TRUE(owner.commands().empty()) << "a press posts nothing";
            mouse(WM_LBUTTONUP, c.release.x, c.release.y);

            // The record also holds other messages that reached the window; commands() keeps just
            // the two command kinds, so the count below is of posted commands alone.
            const std::vector<message_record> posted = owner.commands();
            if (c.message == 0) {
                EXPECT_TRUE(posted.empty());
            } else {
                ASSERT_EQ(1u, posted.size());
                EXPECT_EQ(c.message, posted[0].message);
                EXPECT_EQ(c.command, posted[0].wparam);
                EXPECT_EQ(0, posted[0].lparam);
            }
            EXPECT_EQ(nullptr, ::GetCapture()) << "a button click never captures the mouse";
            // No table has a case on the full-screen button, so a toggle here means that a click
            // was taken for the wrong button.
            EXPECT_EQ(0, player.toggles);
        }
    }
};

TEST_F(controls_input, a_click_acts_once_on_release)
{
    expect_clicks(clicks, std::size(clicks));
}

TEST_F(controls_input, at_144_dpi_the_buttons_answer_at_their_scaled_places)
{
    // Set before any frame runs, because frames() hands this value to set_scale.
    player.scale = 1.5f;
    expect_clicks(scaled_clicks, std::size(scaled_clicks));
    // The volume column is 38 pixels wide, from 12 below the panel's top.
    controls.reset(new player_controls(&player, &owner));
    show_bands();
    // The column starts at x 320 - 38 = 282, so 290 is inside it. The press is 31 - 12 = 19 pixels
    // below full volume, half of the 38 pixel travel, which gives 0.5.
    mouse(WM_LBUTTONDOWN, 290, scaled_top + 31, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 290, scaled_top + 31);
    ASSERT_EQ(1u, player.volumes.size());
    EXPECT_FLOAT_EQ(0.5f, player.volumes[0]);
}

TEST_F(controls_input, a_double_click_acts_twice)
{
    show_bands();
    mouse(WM_LBUTTONDOWN, 31, first_row, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 31, first_row);
    // Windows delivers the second press of a quick pair as WM_LBUTTONDBLCLK to a window class with
    // CS_DBLCLKS, as the fixture's has. Controls that knew only WM_LBUTTONDOWN would miss every
    // second press of fast clicking.
    mouse(WM_LBUTTONDBLCLK, 31, first_row, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 31, first_row);

    const std::vector<message_record> posted = owner.commands();
    ASSERT_EQ(2u, posted.size());
    for (const message_record& r : posted) {
        EXPECT_EQ(static_cast<UINT>(WM_COMMAND), r.message);
        EXPECT_EQ(static_cast<WPARAM>(ID_PLAY_PAUSE), r.wparam);
    }
    EXPECT_TRUE(was_claimed(WM_LBUTTONDBLCLK));
}

// The system menu spot shows the window's system menu at the pointer, and a
// command chosen from it is posted. The hook drives the menu's own loop.
TEST_F(controls_input, the_system_menu_spot_posts_the_chosen_command)
{
    struct menu_case {
        const char* name;
        bool choose_last;  // else dismissed
    };
    const menu_case cases[] = {{"chosen", true}, {"dismissed", false}};
    for (const menu_case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.received.clear();
        show_bands();
        // With FALSE this returns the window's own copy of the system menu, which is read here
        // only to learn the identifier of its last item.
        HMENU menu = ::GetSystemMenu(window, FALSE);
        ASSERT_NE(nullptr, menu);
        const int count = ::GetMenuItemCount(menu);
        ASSERT_GT(count, 0);
        const UINT last = ::GetMenuItemID(menu, count - 1);

        RECT shown = {};
        int idles = 0;
        bool deactivated = false;
        // The menu runs a modal loop, so the test gets no control back until it closes; the hook,
        // called from the window's own handling, is the way in. It holds references to locals of
        // this pass through the loop.
        owner.hook = [&](HWND, UINT message, WPARAM wparam, LPARAM lparam) {
            if ((message == WM_ACTIVATE && LOWORD(wparam) == WA_INACTIVE) || (message == WM_ACTIVATEAPP && !wparam))
                deactivated = true;
            // The increment stands last so that only a menu's idle messages are counted. The first
            // one finds idles at 0 and goes on to drive the menu; later ones return here, so the
            // keys are posted once per try.
            if (message != WM_ENTERIDLE || wparam != MSGF_MENU || idles++ != 0) return;
            ::GetWindowRect(reinterpret_cast<HWND>(lparam), &shown);
            // Posted keys wait in the queue for the menu's loop to read after the hook returns.
            // With nothing selected yet, the up key wraps round to the last item, the one whose
            // identifier was read above, and return chooses it.
            if (c.choose_last) {
                ::PostMessageW(reinterpret_cast<HWND>(lparam), WM_KEYDOWN, VK_UP, 0);
                ::PostMessageW(reinterpret_cast<HWND>(lparam), WM_KEYDOWN, VK_RETURN, 0);
            } else {
                ::EndMenu();
            }
        };
        // Another program's window taking the foreground (another test's,
        // on the shared display) ends a menu before the keys reach it: only
        // a try that did not start in the foreground, or during which the
        // window was deactivated, is made again.
        bool interrupted = false;
        // The first try is made in any case. A try that ran undisturbed ends the loop whatever its
        // outcome, so a real failure is not hidden by trying again.
        for (int attempt = 0; attempt < 5 && (attempt == 0 || interrupted); ++attempt) {
            owner.received.clear();
            ::SetForegroundWindow(window);
            interrupted = ::GetForegroundWindow() != window;
            // The hook acts only while this is 0, so without the reset a second try would show a
            // menu that nobody closes.
            idles = 0;
            deactivated = false;
            mouse(WM_LBUTTONDOWN, 8, 8, MK_LBUTTON);
            mouse(WM_LBUTTONUP, 8, 8);
            interrupted = interrupted || deactivated;
        }
        // The hook refers to variables that end with this pass of the loop, while the window goes
        // on receiving messages, those of its destruction included.
        owner.hook = nullptr;

        EXPECT_GT(idles, 0) << "the menu was shown";
        POINT at;
        ::GetCursorPos(&at);
        // The system opens a menu to the other side of the point, or above it, when the screen has
        // no room, so either vertical edge may lie at the pointer, and likewise either horizontal
        // edge below.
        EXPECT_TRUE(shown.left == at.x || shown.right == at.x) << shown.left << " " << shown.right << " " << at.x;
        EXPECT_TRUE(shown.top == at.y || shown.bottom == at.y) << shown.top << " " << shown.bottom << " " << at.y;
        const std::vector<message_record> posted = owner.commands();
        if (c.choose_last) {
            ASSERT_EQ(1u, posted.size());
            EXPECT_EQ(static_cast<UINT>(WM_SYSCOMMAND), posted[0].message);
            EXPECT_EQ(static_cast<WPARAM>(last), posted[0].wparam);
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }
}

TEST_F(controls_input, the_maximise_spot_follows_full_screen)
{
    // The title spot asks the player for its state: recording_player flips its full flag on each
    // toggle, so the three clicks on the spot see false, true and false again.
    show_bands();
    click(305, 4);
    // The full-screen button toggles the core's flag and posts nothing.
    click(31, second_row);
    EXPECT_EQ(1, player.toggles);
    click(305, 4);
    click(31, second_row);
    click(305, 4);

    const std::vector<message_record> posted = owner.commands();
    // Five clicks but three commands, since the two on the full-screen button go to the player
    // directly.
    ASSERT_EQ(3u, posted.size());
    EXPECT_EQ(static_cast<WPARAM>(SC_MAXIMIZE), posted[0].wparam);
    EXPECT_EQ(static_cast<WPARAM>(SC_RESTORE), posted[1].wparam);
    EXPECT_EQ(static_cast<WPARAM>(SC_MAXIMIZE), posted[2].wparam);
    EXPECT_EQ(2, player.toggles);
}

TEST_F(controls_input, a_position_drag_released_outside_the_window_seeks)
{
    show_bands();
    mouse(WM_LBUTTONDOWN, 150, 220, MK_LBUTTON);
    EXPECT_TRUE(controls->dragging_position);
    EXPECT_EQ(window, ::GetCapture());
    // The offset is counted from the bar's start at x 107, so a press at 150 gives 43.
    EXPECT_EQ(150 - 107, controls->drag_offset);

    mouse(WM_MOUSEMOVE, 200, 100, MK_LBUTTON);
    EXPECT_EQ(200 - 107, controls->drag_offset) << "the drag follows x wherever the pointer is";
    // The pointer is given as outside the window, where frames without a drag fade the bands out,
    // as hidden_bands_claim_nothing relies on. The frame also works out drag_percent, checked
    // below.
    frames(1, {-1, -1});
    // A drag keeps the bands shown, wherever the pointer is.
    EXPECT_EQ(1.0f, controls->opacity);
    // The bar's travel is the window's width less 145, here 175 pixels. An offset of 93 is then
    // about 53.1 percent.
    const float travel = width - 145.0f;
    EXPECT_FLOAT_EQ(93.0f / travel * 100.0f, controls->drag_percent);

    // The capture brings the release from outside the window; as a message
    // it is claimed wherever it says the pointer is, and seeks to its x.
    mouse(WM_LBUTTONUP, 200, 400);
    ASSERT_EQ(1u, player.seeks.size());
    EXPECT_FLOAT_EQ(93.0f / travel * 100.0f, player.seeks[0]);
    EXPECT_FALSE(controls->dragging_position);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_TRUE(owner.commands().empty());
    EXPECT_TRUE(player.volumes.empty());
}

TEST_F(controls_input, a_drag_ends_without_acting_when_another_window_takes_the_mouse)
{
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, other);
    // Destroys the second window also when a failed ASSERT leaves the test early.
    utility::scope_guard destroy(::DestroyWindow, other);
    // A volume press sets the level at once, so one value is already recorded before the drag is
    // broken off; a position press seeks only on release, so it has none.
    const struct {
        const char* name;
        POINT press;
        size_t volumes;  // set by the press
    } drags[] = {{"position", {150, 220}, 0}, {"volume", {305, panel_top + 10}, 1}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        const POINT p = d.press;
        show_bands();
        player.volumes.clear();
        mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        ASSERT_TRUE(controls->dragging_position || controls->dragging_volume);
        owner.received.clear();
        ::SetCapture(other);
        // SetCapture sends WM_CAPTURECHANGED straight to the window that loses the mouse, before
        // it returns, so the flags can be checked without handling the queue.
        EXPECT_FALSE(controls->dragging_position);
        EXPECT_FALSE(controls->dragging_volume);
        ::ReleaseCapture();
        ASSERT_FALSE(owner.received.empty());
        EXPECT_EQ(static_cast<UINT>(WM_CAPTURECHANGED), owner.received.back().message);
        // The message's lparam is the window that gained the mouse. Finding it in the owner's
        // record shows that the controls end their drag and still pass the message on.
        EXPECT_EQ(reinterpret_cast<LPARAM>(other), owner.received.back().lparam);
        // A release that comes after all acts as a plain release.
        mouse(WM_LBUTTONUP, p.x, p.y);
        // Neither the broken drag nor the late release adds anything: the volumes still number
        // what the press alone set.
        EXPECT_TRUE(player.seeks.empty());
        EXPECT_EQ(d.volumes, player.volumes.size());
    }
}

TEST_F(controls_input, a_position_drag_is_clamped_to_the_bar)
{
    struct drag_case {
        int to_x;
        float percent;
    };
    // With 175 pixels of travel from x 107, 282 is exactly 100 percent and 319 is held there. The
    // coordinate travels as 16 bits, so -2000 arrives as 63536 if read unsigned, which would clamp
    // to 100 instead of 0.
    const drag_case drags[] = {{0, 0.0f}, {107, 0.0f}, {107 + 175, 100.0f}, {319, 100.0f}, {-2000, 0.0f}};
    for (const drag_case& d : drags) {
        SCOPED_TRACE(d.to_x);
        player.seeks.clear();
        show_bands();
        mouse(WM_LBUTTONDOWN, 150, 220, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, d.to_x, 220, MK_LBUTTON);
        frames(1, {d.to_x, 220});
        mouse(WM_LBUTTONUP, d.to_x, 220);
        ASSERT_EQ(1u, player.seeks.size());
        EXPECT_FLOAT_EQ(d.percent, player.seeks[0]);
    }
}

// A tap on the bar (a touchpad tap, a click quicker than a frame) seeks to
// where it was made, as a click held over a few frames does: the press and
// the release aim the drag themselves. The bar runs from x 107 over 175
// pixels in the 320-wide window.
TEST_F(controls_input, a_click_on_the_bar_seeks_where_it_was_made_with_or_without_a_frame)
{
    struct click_case {
        const char* name;
        int press_x;
        int release_x;
        int frames;  // drawn between press and release
        float percent;
    };
    const float travel = width - 145.0f;
    // Percentages are the release's distance from x 107 over the travel: 238 gives 131 / 175,
    // about 74.9. The caps can be pressed too, but lie outside the travel: 100 is 7 pixels before
    // it and 290 is 8 past its end, so they clamp to 0 and 100.
    const click_case clicks[] = {
        {"a tap at 75 %", 238, 238, 0, 131.0f / travel * 100.0f},
        {"the same click held over frames", 238, 238, 15, 131.0f / travel * 100.0f},
        {"a tap at the start of the bar", 107, 107, 0, 0.0f},
        {"a tap at the bar's left cap", 100, 100, 0, 0.0f},
        {"a tap at its right cap", 290, 290, 0, 100.0f},
        {"released elsewhere before a frame", 150, 250, 0, 143.0f / travel * 100.0f},
        {"released elsewhere after a frame at the press", 150, 250, 1, 143.0f / travel * 100.0f},
        {"a second tap", 150, 150, 0, 43.0f / travel * 100.0f},
    };
    // Once is enough for all cases: the fade moves only when frames run, and the frames drawn
    // below keep the pointer on the panel.
    show_bands();
    for (const click_case& c : clicks) {
        SCOPED_TRACE(c.name);
        player.seeks.clear();
        mouse(WM_LBUTTONDOWN, c.press_x, 220, MK_LBUTTON);
        ASSERT_TRUE(controls->dragging_position);
        // With a frame at the press, the drag's percentage stands at 150's 24.6 when the button
        // goes up at 250. The expected 81.7 shows that the release aims again from its own x.
        if (c.frames > 0) frames(c.frames, {c.press_x, 220});
        mouse(WM_LBUTTONUP, c.release_x, 220);
        ASSERT_EQ(1u, player.seeks.size());
        EXPECT_FLOAT_EQ(c.percent, player.seeks[0]);
        EXPECT_FALSE(controls->dragging_position);
        EXPECT_EQ(nullptr, ::GetCapture());
    }
}

TEST_F(controls_input, a_volume_press_sets_the_level_from_its_height)
{
    // The level falls from 1 to 0 over 25 pixels: 20 below the top is 1 - 12 / 25 = 0.52. At 34
    // the same sum gives -0.04, yet a press there is expected to set exactly 0; a drag past the
    // ends, in the next test, is not held like that.
    struct volume_case {
        int below_top;
        float volume;
    };
    // 8 pixels below the panel's top is full volume, 33 is silence.
    const volume_case presses[] = {{8, 1.0f}, {20, 0.52f}, {21, 0.48f}, {33, 0.0f}, {34, 0.0f}};
    for (const volume_case& v : presses) {
        SCOPED_TRACE(v.below_top);
        player.volumes.clear();
        show_bands();
        mouse(WM_LBUTTONDOWN, 305, panel_top + v.below_top, MK_LBUTTON);
        EXPECT_TRUE(controls->dragging_volume);
        EXPECT_EQ(window, ::GetCapture());
        ASSERT_EQ(1u, player.volumes.size());
        EXPECT_FLOAT_EQ(v.volume, player.volumes[0]);
        mouse(WM_LBUTTONUP, 305, panel_top + v.below_top);
        EXPECT_FALSE(controls->dragging_volume);
        EXPECT_EQ(nullptr, ::GetCapture());
        EXPECT_EQ(1u, player.volumes.size()) << "the release sets nothing";
    }
    EXPECT_TRUE(player.seeks.empty());
    EXPECT_TRUE(owner.commands().empty());
}

TEST_F(controls_input, a_volume_drag_follows_the_pointer_unclamped)
{
    show_bands();
    mouse(WM_LBUTTONDOWN, 305, panel_top + 8, MK_LBUTTON);
    owner.received.clear();
    mouse(WM_MOUSEMOVE, 305, panel_top + 20, MK_LBUTTON);
    // Far off the window: the core clamps what it is given.
    mouse(WM_MOUSEMOVE, 10, panel_top + 58, MK_LBUTTON);
    // 17 above the panel's top is 25 above the full-volume height, hence 1 + 25 / 25 = 2. The move
    // before it, 58 below the top, gives 1 - 50 / 25 = -1. Both are at x 10, far from the column,
    // so only the height counts once the drag has begun.
    mouse(WM_MOUSEMOVE, 10, panel_top - 17, MK_LBUTTON);
    // The moves of a drag are the controls' own: the window sees none.
    for (const message_record& r : owner.received) EXPECT_NE(static_cast<UINT>(WM_MOUSEMOVE), r.message);
    mouse(WM_LBUTTONUP, 10, panel_top - 17);

    // One value for the press and one for each of the three moves; the release adds none.
    ASSERT_EQ(4u, player.volumes.size());
    EXPECT_FLOAT_EQ(1.0f, player.volumes[0]);
    EXPECT_FLOAT_EQ(0.52f, player.volumes[1]);
    EXPECT_FLOAT_EQ(-1.0f, player.volumes[2]);
    EXPECT_FLOAT_EQ(2.0f, player.volumes[3]);
}

TEST_F(controls_input, hidden_bands_claim_nothing)
{
    // Ten frames with the pointer outside bring the opacity to 0. None run after this, so the
    // mouse messages below cannot fade the bands in again.
    frames(10, {-1, -1});
    ASSERT_EQ(0.0f, controls->opacity);
    const POINT places[] = {{14, first_row}, {31, first_row}, {82, second_row}, {150, 220}, {305, 215},
                            {8, 8},          {296, 4},        {305, 4},         {315, 4},   {31, height - 1}};
    for (const POINT& p : places) {
        mouse(WM_MOUSEMOVE, p.x, p.y);
        click(p.x, p.y);
    }
    // The window procedure adds to this list only what wants_message accepts, so even the plain
    // moves over the hidden controls were left alone.
    EXPECT_TRUE(claimed.empty());
    EXPECT_TRUE(owner.commands().empty());
    EXPECT_TRUE(player.seeks.empty());
    EXPECT_TRUE(player.volumes.empty());
    EXPECT_FALSE(controls->dragging_position);
    EXPECT_FALSE(controls->dragging_volume);
}

TEST_F(controls_input, other_buttons_are_never_claimed)
{
    show_bands();
    const UINT others[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP};
    for (UINT message : others) {
        SCOPED_TRACE(message);
        owner.received.clear();
        mouse(message, 31, first_row);
        EXPECT_FALSE(was_claimed(message));
        ASSERT_FALSE(owner.received.empty());
        // The last message recorded is the one just queued, which shows that it reached the window
        // and was not merely ignored by the controls.
        EXPECT_EQ(message, owner.received.back().message);
    }
    EXPECT_TRUE(owner.commands().empty());
}

TEST_F(controls_input, a_move_over_the_controls_is_passed_on_to_the_window)
{
    show_bands();
    // The shift key sets this move apart from others in the records. mouse() adds the fixture's
    // own mark to the keys, so the comparison has to include both bits.
    mouse(WM_MOUSEMOVE, 31, first_row, MK_SHIFT);
    auto is_the_move = [](const message_record& r) {
        return r.message == WM_MOUSEMOVE && r.wparam == (MK_SHIFT | posted_by_test)
               && r.lparam == MAKELPARAM(31, first_row);
    };
    EXPECT_TRUE(std::any_of(claimed.begin(), claimed.end(), is_the_move));
    EXPECT_TRUE(std::any_of(owner.received.begin(), owner.received.end(), is_the_move));
}

TEST_F(controls_input, nothing_is_claimed_while_another_holds_the_capture)
{
    show_bands();
    // The last message handled was at the pause button.
    mouse(WM_MOUSEMOVE, 31, first_row);
    const LPARAM at = MAKELPARAM(31, first_row);
    // Accepted while the capture is free, so the refusals that follow can only come from the
    // capture.
    EXPECT_TRUE(controls->wants_message(window, WM_LBUTTONDOWN, MK_LBUTTON, at));
    ::SetCapture(window);
    ASSERT_EQ(window, ::GetCapture());
    // The capture is held by the controls' own window here, but no drag of theirs took it, and
    // that is enough to refuse both press and release.
    EXPECT_FALSE(controls->wants_message(window, WM_LBUTTONDOWN, MK_LBUTTON, at));
    EXPECT_FALSE(controls->wants_message(window, WM_LBUTTONUP, 0, at));
    ::ReleaseCapture();
}

TEST_F(controls_input, a_drag_claims_every_message_and_passes_on_the_rest)
{
    show_bands();
    mouse(WM_LBUTTONDOWN, 305, panel_top + 8, MK_LBUTTON);
    // The press that began the drag was itself claimed, so both records are emptied to hold only
    // what arrives during it.
    claimed.clear();
    owner.received.clear();
    ASSERT_TRUE(::PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0));
    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, ID_STOP, 0));
    // During a drag mouse() leaves the window where it is and just queues the message; handling
    // the queue then also handles the key and the command posted before it.
    mouse(WM_RBUTTONDOWN, 10, 10);
    test_support::handle_waiting_messages();

    EXPECT_TRUE(was_claimed(WM_KEYDOWN));
    EXPECT_TRUE(was_claimed(WM_COMMAND));
    EXPECT_TRUE(was_claimed(WM_RBUTTONDOWN));
    // Passed on unchanged to the window's own handling.
    ASSERT_EQ(1u, owner.commands().size());
    EXPECT_EQ(static_cast<WPARAM>(ID_STOP), owner.commands()[0].wparam);
    // Ends the drag, and with it the capture, before the fixture takes the window down.
    mouse(WM_LBUTTONUP, 10, 10);
}

TEST_F(controls_input, other_messages_return_the_windows_result)
{
    // Called directly, without the window procedure. recording_owner answers a message from WM_APP
    // up with its distance from WM_APP, so a result of 7 can only be the owner's, handed back
    // unchanged.
    EXPECT_EQ(7, controls->message_proc(window, WM_APP + 7, 1, 2));
    ASSERT_EQ(1u, owner.received.size());
    EXPECT_EQ(static_cast<UINT>(WM_APP + 7), owner.received[0].message);
    EXPECT_EQ(1u, owner.received[0].wparam);
    EXPECT_EQ(2, owner.received[0].lparam);
}

} // namespace
