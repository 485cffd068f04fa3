/*
 * Computes where the on-screen controls are drawn and what a pointer position means for them, as
 * pure functions of their arguments with no stored state. A table and image sizes, scaled together
 * first where needed, go into measure with the window size and fade level. The resulting metrics
 * feed both the strip corners, which place and map write into vertices, and the hit tests. The
 * table, images and metrics must therefore belong to the same scale, or the pointer answers will
 * not match the picture. Vertices count y upwards and pointers downwards, and panel_top,
 * panel_bottom and thumb_rect convert between the two.
 */
#include "controls/controls_layout.h"

#include "shell/display_scale.h"

#include <algorithm>
#include <cmath>

namespace controls {

namespace {

// Truncation towards zero, as the hit tests measure pixels.
int trunc_int(float value)
{
    return static_cast<int>(value);
}

// Half-open edges let neighbouring spots share an edge without both claiming its pixels. A
// rectangle of all zeros contains nothing, so the table's empty entry can never match.
bool contains(int left, int top, int right, int bottom, int x, int y)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// Window-space y of the panel's top edge: H - trunc(F + P).
int panel_top(const metrics& m)
{
    // With H 480 and F 40, the top is 440 when shown, 460 at half fade (P = -20) and 480 when
    // hidden, which is just below the last row of the window.
    return m.height - trunc_int(m.panel_height + m.panel_offset);
}

// Window-space y just below the panel's bottom edge: H - trunc(P).
int panel_bottom(const metrics& m)
{
    return m.height - trunc_int(m.panel_offset);
}

float panel_height_of(const images& sizes)
{
    // Divided in floats, so a scaled image whose height is not a multiple of twelve keeps the
    // fraction.
    return static_cast<float>(sizes.panel.height) / static_cast<float>(panel_pictures);
}

} // namespace

namespace {

// The pixel of the scaled picture under the centre of pixel `centre`.
int scale_centre(int centre, float scale)
{
    // Works on pixel centres: pixel 14 at scale 1.5 gives 14.5 * 1.5 - 0.5 = 21.25, so 21.
    // Multiplying the index alone would drift from the scaled picture as the scale grows.
    return static_cast<int>(std::lround((static_cast<float>(centre) + 0.5f) * scale - 0.5f));
}

image_size scale_image(image_size size, float scale)
{
    return {static_cast<unsigned>(scaled_pixels(static_cast<int>(size.width), scale)),
            static_cast<unsigned>(scaled_pixels(static_cast<int>(size.height), scale))};
}

} // namespace

layout scale_layout(const layout& table, float scale)
{
    layout t = table;
    // These lengths stay fractional. A new float length in the layout must be added to this list,
    // or it keeps its 96 DPI value.
    for (float* length : {&t.title_left_margin, &t.title_left_width, &t.caption_left_gap, &t.caption_right_gap,
                          &t.title_right_width, &t.title_right_margin, &t.panel_left_margin, &t.panel_left_width,
                          &t.track_left_cap, &t.track_right_cap, &t.panel_right_width, &t.panel_right_margin,
                          &t.thumb_base, &t.volume_base, &t.volume_range})
        *length *= scale;
    // Edges are scaled one by one, not as position and size, so an edge shared by two spots rounds
    // to the same pixel in both and no gap opens. The id and anchor stay as they are.
    for (hot_spot& spot : t.title_spots) {
        spot.left = scaled_pixels(spot.left, scale);
        spot.top = scaled_pixels(spot.top, scale);
        spot.right = scaled_pixels(spot.right, scale);
        spot.bottom = scaled_pixels(spot.bottom, scale);
    }
    for (round_button& button : t.buttons) {
        button.x = scale_centre(button.x, scale);
        button.y = scale_centre(button.y, scale);
        button.radius *= scale;
    }
    for (int* length : {&t.drag_origin, &t.volume_area_width, &t.volume_area_top, &t.volume_area_bottom})
        *length = scaled_pixels(*length, scale);
    return t;
}

images scale_images(const images& sizes, float scale)
{
    return {scale_image(sizes.panel, scale), scale_image(sizes.track, scale), scale_image(sizes.thumb, scale),
            scale_image(sizes.volume_marker, scale), scale_image(sizes.title_bar, scale)};
}

metrics measure(const layout& table, const images& sizes, int width, int height, float opacity)
{
    metrics m{};
    m.width = width;
    m.height = height;
    m.opacity = opacity;
    m.panel_height = panel_height_of(sizes);
    m.panel_offset = m.panel_height * (opacity - 1.0f);
    m.title_height = static_cast<float>(sizes.title_bar.height);
    m.title_offset = m.title_height * (1.0f - opacity);
    m.left_column = table.panel_left_margin + table.panel_left_width;
    m.right_column = table.panel_right_width + table.panel_right_margin;
    m.track_start = table.panel_left_width + table.track_left_cap;
    // With the default sizes and W 640 this is 640 - 98 - 28 - 19 = 495. It turns negative in a
    // window narrower than 145, which clamp_drag and drag_percent answer with 0.
    m.thumb_travel = static_cast<float>(width) - m.track_start - m.right_column
                     - static_cast<float>(sizes.thumb.width);
    m.drag_origin = table.drag_origin;
    m.volume_width = table.volume_area_width;
    m.volume_top = table.volume_area_top;
    m.volume_bottom = table.volume_area_bottom;
    m.sizes = sizes;
    return m;
}

bool bands_wanted(const images& sizes, int window_height, int pointer_y, bool dragging_position)
{
    // Tested first, so a drag keeps the bands up even when the pointer is elsewhere or reported as
    // -1.
    if (dragging_position) return true;
    // Must come before the comparisons below, where -1 would count as inside the title bar.
    if (pointer_y == -1) return false;
    const float y = static_cast<float>(pointer_y);
    return y > static_cast<float>(window_height) - panel_height_of(sizes)
           || y < static_cast<float>(sizes.title_bar.height);
}

float fade(float opacity, bool wanted)
{
    if (wanted && opacity < 1.0f)
        opacity += 0.1f;
    else if (!wanted && opacity > 0.0f)
        opacity -= 0.1f;
    // Tenths are not exact in binary, so repeated steps can miss the ends slightly; the clamp cuts
    // off any overshoot.
    return std::clamp(opacity, 0.0f, 1.0f);
}

DWORD fade_colour(float opacity)
{
    // The cap makes the strongest alpha 229, so the bands stay slightly translucent when fully
    // shown.
    const float level = std::clamp(opacity, 0.0f, 0.9f);
    const DWORD alpha = static_cast<DWORD>(level * 255.0f);
    return (alpha << 24) | 0xFFFFFFu;
}

// Asks the tint itself, so the answer agrees with its truncation: a level of 0.003 gives 0.765,
// hence alpha 0, and counts as invisible.
bool bands_visible(float opacity) { return (fade_colour(opacity) >> 24) != 0; }

bool reaches_below_top_edge(float lowest, int window_height)
{
    return lowest < static_cast<float>(window_height) * 0.5f;
}

columns panel_columns(const metrics& m)
{
    const float w = static_cast<float>(m.width);
    // The outer columns keep their width and the middle one takes the rest: 0, 94, 612 and 640 at
    // W 640.
    return {{0.0f, m.left_column, w - m.right_column, w},
            m.panel_offset,
            m.panel_height + m.panel_offset};
}

columns track_columns(const layout& table, const metrics& m)
{
    const float w = static_cast<float>(m.width);
    const float h_k = static_cast<float>(m.sizes.track.height);
    // Covers only the panel's middle column and is centred in its height: with F 40 and a track 6
    // high it runs from 17 to 23, plus P.
    return {{m.left_column, m.left_column + table.track_left_cap,
             w - (m.right_column + table.track_right_cap), w - m.right_column},
            (m.panel_height - h_k) / 2.0f + m.panel_offset,
            (m.panel_height + h_k) / 2.0f + m.panel_offset};
}

columns title_bar_columns(const layout& table, const metrics& m)
{
    const float w = static_cast<float>(m.width);
    const float h = static_cast<float>(m.height);
    // T pushes the bar upwards out of view: at opacity 0 its bottom edge lies exactly at H.
    return {{0.0f, table.title_left_margin + table.title_left_width,
             w - (table.title_right_width + table.title_right_margin), w},
            h - m.title_height + m.title_offset,
            h + m.title_offset};
}

namespace {

// The thumb image standing on the thumb base, centred on `centre`.
quad thumb_at(const layout& table, const metrics& m, float centre)
{
    const float half_width = static_cast<float>(m.sizes.thumb.width) / 2.0f;
    const float bottom = m.panel_offset + table.thumb_base;
    return {centre - half_width, centre + half_width, bottom,
            bottom + static_cast<float>(m.sizes.thumb.height)};
}

float thumb_zero(const metrics& m)
{
    // The thumb's centre at position 0: 98 + 9.5 = 107.5 with the default sizes.
    return m.track_start + static_cast<float>(m.sizes.thumb.width) / 2.0f;
}

} // namespace

quad thumb_quad(const layout& table, const metrics& m, float position_percent)
{
    // At W 640, 50 percent gives 495 * 0.5 + 107.5 = 355. The percentage is not clamped here.
    return thumb_at(table, m, m.thumb_travel * position_percent / 100.0f + thumb_zero(m));
}

quad drag_thumb_quad(const layout& table, const metrics& m, int drag_offset)
{
    return thumb_at(table, m, static_cast<float>(drag_offset) + thumb_zero(m));
}

quad volume_marker_quad(const layout& table, const metrics& m, float volume_level)
{
    const float w = static_cast<float>(m.width);
    const float half_height = static_cast<float>(m.sizes.volume_marker.height) / 2.0f;
    // With the default table the centre runs from 4 at silence to 32 at full volume, before P is
    // added.
    const float centre = table.volume_base + volume_level * table.volume_range;
    return {w - static_cast<float>(m.sizes.volume_marker.width) - table.panel_right_margin,
            w - table.panel_right_margin,
            centre - half_height + m.panel_offset,
            centre + half_height + m.panel_offset};
}

void place(const columns& corners, strip_vertex* vertices)
{
    for (int i = 0; i < 4; ++i) {
        strip_vertex& bottom = vertices[2 * i];
        strip_vertex& top = vertices[2 * i + 1];
        bottom.x = top.x = corners.x[i];
        bottom.y = corners.bottom;
        top.y = corners.top;
        bottom.z = top.z = 0.0f;
    }
}

void place(const quad& corners, strip_vertex* vertices)
{
    const float xs[2] = {corners.left, corners.right};
    // thumb_rect reads vertices 1 and 2 as opposite corners, so this order must not change.
    for (int i = 0; i < 2; ++i) {
        strip_vertex& bottom = vertices[2 * i];
        strip_vertex& top = vertices[2 * i + 1];
        bottom.x = top.x = xs[i];
        bottom.y = corners.bottom;
        top.y = corners.top;
        bottom.z = top.z = 0.0f;
    }
}

column_map panel_map(const metrics& m, int hover_id)
{
    const float width = static_cast<float>(m.sizes.panel.width);
    const float picture = 1.0f / static_cast<float>(panel_pictures);
    // The u values cut the image where panel_columns cuts the window, so only the middle 8 of its
    // 130 pixels are stretched. The id must be 0 to 11: id 6 shows v from 0.5 to 7/12.
    return {{0.0f, m.left_column / width, 1.0f - m.right_column / width, 1.0f},
            static_cast<float>(hover_id + 1) * picture,
            static_cast<float>(hover_id) * picture};
}

column_map track_map(const layout& table, const metrics& m)
{
    const float width = static_cast<float>(m.sizes.track.width);
    return {{0.0f, table.track_left_cap / width, 1.0f - table.track_right_cap / width, 1.0f},
            1.0f, 0.0f};
}

column_map title_bar_map(const layout& table, const metrics& m)
{
    const float width = static_cast<float>(m.sizes.title_bar.width);
    return {{0.0f, (table.title_left_margin + table.title_left_width) / width,
             1.0f - (table.title_right_width + table.title_right_margin) / width, 1.0f},
            1.0f, 0.0f};
}

void map(const column_map& coordinates, strip_vertex* vertices)
{
    for (int i = 0; i < 4; ++i) {
        strip_vertex& bottom = vertices[2 * i];
        strip_vertex& top = vertices[2 * i + 1];
        bottom.u = top.u = coordinates.u[i];
        bottom.v = coordinates.v_bottom;
        top.v = coordinates.v_top;
    }
}

void map_whole_image(strip_vertex* vertices)
{
    for (int i = 0; i < 2; ++i) {
        strip_vertex& bottom = vertices[2 * i];
        strip_vertex& top = vertices[2 * i + 1];
        bottom.u = top.u = static_cast<float>(i);
        bottom.v = 1.0f;
        top.v = 0.0f;
    }
}

int title_hit(const layout& table, const metrics& m, int x, int y)
{
    // The bar has slid up by T, so the pointer is moved down by as much to meet the unshifted
    // table. At half fade T is 8, and y 3 is tested as 11: inside the 16-high menu spot, but below
    // the 9-high buttons.
    const int shifted_y = y + trunc_int(m.title_offset);
    for (const hot_spot& spot : table.title_spots) {
        const int shift = spot.anchor == anchor_right ? m.width : 0;
        if (contains(spot.left + shift, spot.top, spot.right + shift, spot.bottom, x, shifted_y))
            return spot.id;
    }
    return no_spot;
}

int button_hit(const layout& table, const metrics& m, int x, int y)
{
    const int top = panel_top(m);
    for (const round_button& button : table.buttons) {
        // In floats: far-off pointer positions would overflow an int square.
        const float dx = static_cast<float>(x - button.x);
        const float dy = static_cast<float>(y - top - button.y);
        // Strict, so the table's entries of radius 0 never match, not even at their centre.
        if (button.radius * button.radius > dx * dx + dy * dy) return button.id;
    }
    return no_control;
}

bool in_track_area(const metrics& m, int x, int y)
{
    // The whole height of the panel counts, not just the thin track strip.
    return contains(trunc_int(m.left_column), panel_top(m),
                    trunc_int(static_cast<float>(m.width) - m.right_column), panel_bottom(m), x, y);
}

RECT thumb_rect(const strip_vertex* thumb, int window_height)
{
    // The left top and right bottom corners. At W 640, H 480 and 50 percent they give x 345 to 364
    // and y 455 to 468.
    const strip_vertex& a = thumb[1];
    const strip_vertex& b = thumb[2];
    const int ax = trunc_int(a.x), bx = trunc_int(b.x);
    const int ay = window_height - trunc_int(a.y), by = window_height - trunc_int(b.y);
    RECT r;
    r.left = std::min(ax, bx);
    r.right = std::max(ax, bx);
    r.top = std::min(ay, by);
    r.bottom = std::max(ay, by);
    return r;
}

bool in_thumb(const RECT& thumb, int x, int y)
{
    return contains(thumb.left, thumb.top, thumb.right, thumb.bottom, x, y);
}

bool in_volume_area(const metrics& m, int x, int y)
{
    return contains(m.width - m.volume_width, panel_top(m) + m.volume_top, m.width, panel_bottom(m) - m.volume_bottom,
                    x, y);
}

int hover_hit(const layout& table, const metrics& m, const RECT& thumb, int x, int y)
{
    // Title spots are not asked, so with the default table's ids the result is a valid picture
    // number for panel_map.
    const int button = button_hit(table, m, x, y);
    if (button != no_control) return button;
    if (in_thumb(thumb, x, y)) return no_control;
    if (in_volume_area(m, x, y)) return volume_area;
    return no_control;
}

bool on_controls(const layout& table, const metrics& m, const RECT& thumb, int x, int y)
{
    return title_hit(table, m, x, y) != no_spot || button_hit(table, m, x, y) != no_control
           || in_track_area(m, x, y) || in_thumb(thumb, x, y) || in_volume_area(m, x, y);
}

int drag_offset_at(const metrics& m, int x)
{
    // With the default sizes drag_thumb_quad adds 107.5 back, which puts the thumb's centre on the
    // middle of the pointer's pixel.
    return x - m.drag_origin;
}

int clamp_drag(int drag_offset, const metrics& m)
{
    const int travel = trunc_int(m.thumb_travel);
    // std::clamp needs its lower bound not above the upper one, so a negative travel must leave
    // here.
    if (travel <= 0) return 0;
    return std::clamp(drag_offset, 0, travel);
}

float drag_percent(int clamped_offset, const metrics& m)
{
    // Written as a negation so that NaN also gives 0; it keeps the division below from a zero
    // divisor.
    if (!(m.thumb_travel > 0.0f)) return 0.0f;
    return static_cast<float>(clamped_offset) / m.thumb_travel * 100.0f;
}

int below_panel_top(const metrics& m, int y)
{
    return y - panel_top(m);
}

float pointer_volume(const metrics& m, int y)
{
    // With the default table, 13 pixels below the panel's top gives (25 - 5) / 25 = 0.8.
    return static_cast<float>(m.volume_width - (below_panel_top(m, y) - m.volume_top))
           / static_cast<float>(m.volume_width);
}

float clamp_volume(float volume)
{
    if (!(volume > 0.0f)) return 0.0f;
    return std::min(volume, 1.0f);
}

long audio_volume(float volume)
{
    // log10(0) is minus infinity, which the clamp turns into -100 dB.
    const float decibels = std::clamp(20.0f * std::log10(clamp_volume(volume)), -100.0f, 0.0f);
    // Half volume is about -6.02 dB and gives -602.
    return static_cast<long>(decibels * 100.0f);
}

offset layout_origin(const metrics& m)
{
    return {static_cast<float>(m.width) * -0.5f, static_cast<float>(m.height) * -0.5f};
}

offset caption_translation(const metrics& m, int caption_width, int caption_height)
{
    return {static_cast<float>(caption_width) * -0.5f,
            static_cast<float>(m.height) * 0.5f + m.title_offset - static_cast<float>(caption_height)};
}

} // namespace controls
