/*
 * Works out the sizes of the window and of the picture in it from the video size, the menu modes
 * and the screen area. A mode id becomes a preset ratio or nothing; the fitting functions then
 * scale, shape and crop by it, and fit_inside() and keep_inside() bring the result within the work
 * area. These are pure calculations whose fractional sides become whole pixels through
 * truncated(). State lives in refit_gate alone: sizing() marks a drag, size_changed() may put off
 * the window fit while it lasts, and sizing_ended() settles what was put off.
 */
#include "shell/sizing_rules.h"

#include <climits>
#include <cmath>

namespace sizing {

namespace {

// The preset ratios, in the order of the aspect and letterbox menu items
// that follow their "Original" / "No Letterboxing" entries.
const ratio presets[] = {
    {1.3333333333333333, 1.3333334f},  // 4:3
    {1.5555555555555556, 1.5555556f},  // 14:9
    {1.7777777777777777, 1.7777778f},  // 16:9
    {1.85, 1.85f},                     // 1.85:1
    {2.4, 2.4f},                       // 2.40:1
};
// Follows the table, so a new ratio needs a menu id at the same place in both menus.
constexpr int preset_count = static_cast<int>(sizeof presets / sizeof presets[0]);

// Relies on the ids being consecutive: `first` itself gives index -1 and no ratio, first + 1 gives
// 4:3 and first + 3 gives 16:9.
std::optional<ratio> preset_after(int mode, int first)
{
    const int index = mode - first - 1;
    if (index < 0 || index >= preset_count)
        return std::nullopt;
    return presets[index];
}

// Truncation toward zero. Values outside int (a zero-height video, a runaway
// size) saturate instead of being undefined.
int truncated(double value)
{
    // NaN fails every comparison below and would reach the cast, so it is caught first. It arises
    // from 0 / 0, as with a video of no size.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// The detour through float changes nothing up to 16777216; larger values are rounded to the
// nearest float.
double widened(int value) { return static_cast<double>(static_cast<float>(value)); }

} // namespace

std::optional<ratio> aspect_ratio(int aspect_mode) { return preset_after(aspect_mode, ID_ASPECT_ORIGINAL); }

std::optional<ratio> letterbox_ratio(int letterbox_mode) { return preset_after(letterbox_mode, ID_LETTERBOX_NONE); }

double display_aspect(int aspect_mode, dimensions video)
{
    if (const auto preset = aspect_ratio(aspect_mode))
        return preset->value;
    // A zero height is not checked here: the division gives infinity or NaN, which truncated()
    // later turns into a limit of int or 0.
    return static_cast<double>(video.width) / static_cast<double>(video.height);
}

double zoom_scale(int zoom_mode, dimensions video, dimensions window)
{
    switch (zoom_mode) {
    case ID_ZOOM_50:
        return 0.5;
    case ID_ZOOM_200:
        return 2.0;
    case ID_ZOOM_FREE:
        // Free zoom takes its scale from the width alone; the window's height is then recomputed
        // from the video.
        return static_cast<double>(window.width) / static_cast<double>(video.width);
    default:
        return 1.0;
    }
}

// Scales, then shapes, then crops. A 720x480 video at 100 % with 4:3 has shape 1.5, so the height
// grows to 540; a 16:9 letterbox then cuts that to 720x405.
dimensions fit_window_to_video(dimensions video, dimensions window, int zoom_mode, int aspect_mode,
                               int letterbox_mode)
{
    const double scale = zoom_scale(zoom_mode, video, window);
    int width = truncated(static_cast<double>(video.width) * scale);
    int height = truncated(static_cast<double>(video.height) * scale);

    // Widen or heighten to the display aspect, never shrink. The divisions
    // take the float value of the side, widened back to double.
    const double aspect = display_aspect(aspect_mode, video);
    const double shape = static_cast<double>(width) / static_cast<double>(height);
    if (shape > aspect)
        height = truncated(widened(width) / aspect);
    else if (shape < aspect)
        width = truncated(widened(height) * aspect);

    // Crop the recorded bars, entirely in single precision.
    if (const auto crop = letterbox_ratio(letterbox_mode)) {
        // A frame wider than the crop ratio has its bars at the sides and loses width; otherwise
        // they lie above and below and it loses height.
        if (aspect > crop->value) {
            const float cropped = static_cast<float>(height) * crop->single;
            width = truncated(cropped);
        } else {
            // The precision shows in the result: 720 / 1.7777778f rounds to 405 as a float, while
            // the same quotient in double falls just short of it and would truncate to 404.
            const float cropped = static_cast<float>(width) / crop->single;
            height = truncated(cropped);
        }
    }
    return {width, height};
}

dimensions fit_window(dimensions video, dimensions window, int zoom_mode, int aspect_mode, int letterbox_mode,
                      dimensions work_area)
{
    // Shrinking comes last, so it is the cropped shape that is kept in the work area.
    return fit_inside(fit_window_to_video(video, window, zoom_mode, aspect_mode, letterbox_mode), work_area);
}

// Clears the lowest bit, rounding down to even: 1023 becomes 1022. refit_gate uses it to recognise
// a window that came out at the even size.
dimensions even_request(dimensions size) { return {size.width & ~1, size.height & ~1}; }

dimensions fit_inside(dimensions size, dimensions area)
{
    // A size that already fits is returned as it is, never enlarged.
    if (size.width <= area.width && size.height <= area.height)
        return size;
    // Without a usable side there is no ratio to keep, and the divisions below would have a zero
    // divisor.
    if (size.width <= 0 || size.height <= 0 || area.width <= 0 || area.height <= 0)
        return size;
    // Wider than the area: the width fills it; otherwise the height does.
    const long long width = size.width, height = size.height;
    // Compares the two shapes by cross-multiplying in 64 bits, free of rounding and int overflow.
    // For 1920x1080 in 1600x860, 1651200 is not above 1728000, so the height fills the area and
    // the result is 1528x860.
    if (width * area.height > height * area.width)
        return {area.width, truncated(static_cast<double>(height) * area.width / static_cast<double>(width))};
    return {truncated(static_cast<double>(width) * area.height / static_cast<double>(height)), area.height};
}

POINT keep_inside(POINT top_left, dimensions size, const RECT& area)
{
    POINT placed = top_left;
    if (placed.x + size.width > area.right)
        placed.x = area.right - size.width;
    if (placed.y + size.height > area.bottom)
        placed.y = area.bottom - size.height;
    // Left and top are corrected last so that they win: something 2000 wide in an area from 0 to
    // 1920 first moves to -80, then back to 0, and overhangs on the right.
    if (placed.x < area.left)
        placed.x = area.left;
    if (placed.y < area.top)
        placed.y = area.top;
    return placed;
}

dimensions fit_picture_to_window(dimensions video, dimensions window, int aspect_mode, int letterbox_mode)
{
    const float shape = static_cast<float>(window.width) / static_cast<float>(window.height);
    const auto crop = letterbox_ratio(letterbox_mode);
    const float target = crop ? crop->single : static_cast<float>(display_aspect(aspect_mode, video));
    // A window wider than the target keeps its full height and narrows the picture; otherwise the
    // width is kept. 1920x1200 at 16:9 gives 1920x1080.
    if (shape > target) {
        const float width = static_cast<float>(window.height) * target;
        return {truncated(width), window.height};
    }
    const float height = static_cast<float>(window.width) / target;
    return {window.width, truncated(height)};
}

dimensions update_picture_size(dimensions video, dimensions window, bool full_screen, int aspect_mode,
                               int letterbox_mode)
{
    dimensions picture =
        full_screen ? fit_picture_to_window(video, window, aspect_mode, letterbox_mode) : window;

    // The window shows the part of ratio r; the whole frame has ratio A.
    if (const auto crop = letterbox_ratio(letterbox_mode)) {
        // Undoes the crop of fit_window_to_video(), so the picture outgrows the visible part and
        // the bars fall outside it: 720x405 showing a 4:3 frame through a 16:9 letterbox gives a
        // picture of 720x540.
        const double aspect = display_aspect(aspect_mode, video);
        if (aspect > crop->value)
            picture.width = truncated(aspect * widened(picture.height));
        else
            picture.height = truncated(widened(picture.width) / aspect);
    }
    return picture;
}

min_max_limits min_max(dimensions monitor, dimensions work_area, bool full_screen, double aspect,
                       double display_scale)
{
    // Full screen keeps the whole monitor, whatever the aspect.
    dimensions limit = monitor;
    if (!full_screen) {
        const double area_shape = static_cast<double>(work_area.width) / static_cast<double>(work_area.height);
        // The side that runs out first sets the limit: a 1920x1040 work area at 16:9 has shape
        // 1.846, so the height fills it and the limit is 1848x1040.
        if (area_shape > aspect)
            limit = {truncated(work_area.height * aspect), work_area.height};
        else
            limit = {work_area.width, truncated(std::ceil(work_area.width / aspect))};
    }
    // The least width grows with the display scale: 1.5 gives 240, and at 16:9 a least height of
    // 135.
    const double least_width = std::floor(160.0 * display_scale);
    return {limit, POINT{0, 0}, limit, {truncated(least_width), truncated(least_width / aspect)}};
}

void apply_min_max(const min_max_limits& limits, MINMAXINFO& info)
{
    info.ptMaxSize = POINT{limits.max_size.width, limits.max_size.height};
    info.ptMaxPosition = limits.max_position;
    info.ptMaxTrackSize = POINT{limits.max_track_size.width, limits.max_track_size.height};
    info.ptMinTrackSize = POINT{limits.min_track_size.width, limits.min_track_size.height};
}

RECT on_sizing(int edge, RECT proposed, double aspect)
{
    const double width = widened(proposed.right - proposed.left);
    const double height = widened(proposed.bottom - proposed.top);
    // The shape test is made in single precision: a rectangle of exactly the
    // preset's ratio counts as wider than its double value when the float
    // rounds up (16:9 does).
    const float shape = static_cast<float>(width) / static_cast<float>(height);
    const bool wider = shape > aspect;
    const int fitted_height = truncated(width / aspect);
    const int fitted_width = truncated(height * aspect);

    RECT r = proposed;
    switch (edge) {
    // At a side edge the dragged width decides and the bottom follows; at the top or bottom the
    // height decides and the right side follows.
    case WMSZ_LEFT:
    case WMSZ_RIGHT:
        r.bottom = r.top + fitted_height;
        break;
    case WMSZ_TOP:
    case WMSZ_BOTTOM:
        r.right = r.left + fitted_width;
        break;
    // At a corner the side that is too short for the aspect grows, and the opposite corner stays
    // put. Dragging the top left to 800x400 at 4:3 gives a height of 600, so the top moves up by
    // 200.
    case WMSZ_TOPLEFT:
        if (wider)
            r.top = r.bottom - fitted_height;
        else
            r.left = r.right - fitted_width;
        break;
    case WMSZ_TOPRIGHT:
        if (wider)
            r.top = r.bottom - fitted_height;
        else
            r.right = r.left + fitted_width;
        break;
    case WMSZ_BOTTOMLEFT:
        if (wider)
            r.bottom = r.top + fitted_height;
        else
            r.left = r.right - fitted_width;
        break;
    case WMSZ_BOTTOMRIGHT:
        if (wider)
            r.bottom = r.top + fitted_height;
        else
            r.right = r.left + fitted_width;
        break;
    default:
        break;
    }
    return r;
}

// Takes just the corner from the saved rectangle; the size is the video's, shrunk if the work area
// is smaller.
RECT restored_rectangle(RECT restored, dimensions video, const RECT& work_area)
{
    const dimensions size = fit_inside(video, size_of(work_area));
    const POINT top_left = keep_inside(POINT{restored.left, restored.top}, size, work_area);
    return RECT{top_left.x, top_left.y, top_left.x + size.width, top_left.y + size.height};
}

void refit_gate::sizing() { in_sizing_loop = true; }

refit_step refit_gate::size_changed(dimensions observed, dimensions window_size, int zoom_mode, bool full_screen)
{
    // Compared and stored before any return, so that a switch is reported once, even when the size
    // happens to match.
    const bool switched = full_screen != was_full_screen;
    was_full_screen = full_screen;
    if (switched)
        return refit_step::full;
    if (observed == window_size)
        return refit_step::none;
    // With a preset zoom or in full screen the size is not the user's to choose, so the fit is not
    // put off even during a drag.
    if (zoom_mode != ID_ZOOM_FREE || full_screen)
        return refit_step::full;
    // In Free zoom the picture follows the drag at once, while fitting the window waits for
    // sizing_ended().
    if (in_sizing_loop) {
        fit_deferred = true;
        return refit_step::picture_only;
    }
    // A window of 1022x574 for a wanted 1023x575 is just the even rounding; treating it as a
    // change would call for another full fit.
    if (observed == even_request(window_size))
        return refit_step::none;
    return refit_step::full;
}

refit_step refit_gate::sizing_ended(dimensions observed, dimensions window_size, int zoom_mode, bool full_screen)
{
    // Cleared first, or the call to size_changed() below could put the fit off again with no drag
    // left to end it.
    in_sizing_loop = false;
    if (fit_deferred) {
        fit_deferred = false;
        return refit_step::full;
    }
    return size_changed(observed, window_size, zoom_mode, full_screen);
}

} // namespace sizing
