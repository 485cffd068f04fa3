// The arithmetic that shapes the player window and the picture: zoom,
// display aspect and letterbox crop, the limits applied while the user
// resizes, and the rule that keeps a Free-zoom refit from running on.
//
// Everything here works on plain values so that the player core and the
// window only feed in their members and apply the results. Which steps are
// single and which double precision, and where results are truncated toward
// zero, is deliberate: each function documents its own.
#pragma once

#include "player/dimensions.h"
#include "utility/platform.h"

#include "resource.h"

#include <optional>

namespace sizing {

// A preset ratio in both precisions; the float is the double rounded once.
struct ratio {
    double value;
    float single;
};

// The ratio of a display-aspect preset (4:3 ... 2.40:1); none for Original AR
// and for ids that are not aspect modes.
std::optional<ratio> aspect_ratio(int aspect_mode);

// The ratio named by a letterbox preset ("4:3 Original" -> 4:3 ...); none for
// No Letterboxing and for ids that are not letterbox modes.
std::optional<ratio> letterbox_ratio(int letterbox_mode);

// A: the preset's double value, or for Original AR width / height of the video.
double display_aspect(int aspect_mode, dimensions video);

// s: 0.5, 1.0, 2.0, or for Free the window width over the video width.
// An id that is not a zoom mode scales by 1.0.
double zoom_scale(int zoom_mode, dimensions video, dimensions window);

// The window size for the video at the zoom, widened or heightened to the
// display aspect and then cropped to the letterbox ratio. This is the value
// to store as the window size; `even_request` of it is what the system is
// asked for. `window` matters only in the Free zoom.
dimensions fit_window_to_video(dimensions video, dimensions window, int zoom_mode, int aspect_mode,
                               int letterbox_mode);

// The window size to store for the video: `fit_window_to_video`, then
// `fit_inside` the monitor's work area.
dimensions fit_window(dimensions video, dimensions window, int zoom_mode, int aspect_mode, int letterbox_mode,
                      dimensions work_area);

// The size asked of the system: both lowest bits cleared.
dimensions even_request(dimensions size);

// A window larger than the work area in either direction becomes the largest
// size of its own shape that fits in it (the other side truncated toward
// zero, in double precision); one that fits is left as it is. So a picture
// too large for the monitor at the chosen zoom is shown whole, and the zoom
// stays what the user chose.
dimensions fit_inside(dimensions size, dimensions area);

// Where the top-left corner of a window of `size` goes so that the window
// lies inside `area`: moved left and up just enough to bring its right and
// bottom edges in, then right and down to bring its left and top edges in.
// A window that lies inside already stays where it is.
POINT keep_inside(POINT top_left, dimensions size, const RECT& area);

// Full screen: the largest rectangle of the letterbox ratio (or of A when
// there is no letterboxing) that fits the window, in single precision.
dimensions fit_picture_to_window(dimensions video, dimensions window, int aspect_mode, int letterbox_mode);

// The rectangle in which the whole video frame is drawn: the window (or, full
// screen, `fit_picture_to_window`), extended to ratio A when a letterbox crop
// is active so that the cropped bars fall outside the window.
dimensions update_picture_size(dimensions video, dimensions window, bool full_screen, int aspect_mode,
                               int letterbox_mode);

// The values for WM_GETMINMAXINFO.
struct min_max_limits {
    dimensions max_size;
    POINT max_position;
    dimensions max_track_size;
    dimensions min_track_size;
};

// Windowed, the largest rectangle of ratio `aspect` inside the work area;
// full screen, the whole monitor. The minimum is 160 wide at 96 DPI, times
// the display scale, at ratio `aspect`.
min_max_limits min_max(dimensions monitor, dimensions work_area, bool full_screen, double aspect,
                       double display_scale);

// Copies the limits into the message's record, leaving its other fields.
void apply_min_max(const min_max_limits& limits, MINMAXINFO& info);

// WM_SIZING: moves the edge the user is not dragging (for a corner, the one
// that keeps the rectangle inside the drag) so that the rectangle keeps ratio
// `aspect`. An unknown edge code leaves the rectangle as proposed.
RECT on_sizing(int edge, RECT proposed, double aspect);

// Full screen, the restored rectangle is kept at the native video size so
// that leaving full screen shows the video 1:1 wherever the zoom stands; a
// video larger than the work area is restored at the size that fits it, and
// moved inside it (`work_area` in the coordinates of `restored`).
RECT restored_rectangle(RECT restored, dimensions video, const RECT& work_area);

// What a window-size change should run.
enum class refit_step {
    none,          // nothing: the size is the one already computed or requested
    picture_only,  // store the observed size as the window size; update the picture and
                   // the caption layout, but do not fit the window
    full,          // store the observed size as the window size and refit the window
};

// Keeps Free-zoom refits from feeding on themselves. In the Free zoom the
// scale comes from the window's own width, so when the display aspect or the
// letterbox crop changes that width, every refit would start the next one and
// the window would grow or shrink without end; during a border drag it would
// also jump between the dragged and the computed size on every mouse move.
//
// The rule, windowed and in the Free zoom only:
// - a size equal to the window size, or to its even request, is the answer to
//   our own request and refits nothing;
// - while a user sizing loop runs (from the first WM_SIZING to
//   WM_EXITSIZEMOVE) a size change updates the window size and the picture but
//   leaves the window as the user drags it;
// - the end of the loop refits once from the final size.
// So an outside change, including a whole user resize, leads to at most one
// fit and one system resize. In other zooms and full screen every change of
// size refits: those fits do not depend on the window size, so the second one
// already repeats the first.
// Entering or leaving full screen refits even when the size stays (a window
// that already had the monitor's size, one restored to the size it had full
// screen): the picture is fitted differently in the two.
// Used on the window's thread only.
class refit_gate {
public:
    // WM_SIZING: a user sizing loop is running.
    void sizing();
    // WM_SIZE with the window's current size.
    refit_step size_changed(dimensions observed, dimensions window_size, int zoom_mode, bool full_screen);
    // WM_EXITSIZEMOVE with the window's current size.
    refit_step sizing_ended(dimensions observed, dimensions window_size, int zoom_mode, bool full_screen);

private:
    bool in_sizing_loop = false;
    bool fit_deferred = false;
    bool was_full_screen = false;
};

} // namespace sizing
