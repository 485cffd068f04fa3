// The arithmetic of the on-screen controls: their fixed layout table, where
// each piece lies for a given window size and fade level, which control a
// point falls on, the fade and its tint, and the slider values that pointer
// positions stand for. Nothing here touches the device or the window.
//
// Two coordinate systems meet here. Layout space has its origin at the
// window's bottom-left corner with y upward; every strip vertex is in it.
// Window space has its origin at the top-left corner with y downward; mouse
// positions and hit tests are in it.
#pragma once

#include "render/strip_vertex.h"
#include "utility/platform.h"

namespace controls {

// Highlight ids: what the pointer is over; selects the panel picture.
enum control_id : int {
    no_control = 0,
    play_button = 1,
    play_pause_button = 2,
    stop_button = 3,
    previous_button = 4,
    next_button = 5,
    volume_area = 6,
    sleep_button = 7,
    full_screen_button = 8,
    asterisk_button = 9,
    list_button = 10,
    eject_button = 11,
};

// Title bar spots, numbered apart from the controls and never highlighted.
enum title_spot_id : int {
    no_spot = 0,
    system_menu_spot = 1,
    minimise_spot = 2,
    maximise_spot = 3,
    close_spot = 4,
};

// A spot with this anchor is measured from the window's right edge.
constexpr int anchor_right = 2;

// A rectangle of the title bar from its top-left corner, window space.
// Left and top edges are inside, right and bottom ones are not.
struct hot_spot {
    int left;
    int top;
    int right;
    int bottom;
    int id;
    int anchor;
};

// A round button; the centre is measured from the panel's top-left corner,
// y downward.
struct round_button {
    int x;
    int y;
    float radius;
    int id;
};

struct layout {
    float title_left_margin;
    float title_left_width;
    float caption_left_gap;
    float caption_right_gap;
    float title_right_width;
    float title_right_margin;
    hot_spot title_spots[5];
    float panel_left_margin;
    float panel_left_width;
    float track_left_cap;
    float track_right_cap;
    float panel_right_width;
    float panel_right_margin;
    round_button buttons[12];
    float thumb_base;
    float volume_base;
    float volume_range;
    // A position drag's offset is the pointer's x less this.
    int drag_origin;
    // The volume area: a column this wide at the right edge, from `top`
    // below the panel's top edge to `bottom` above its bottom edge; the
    // pointer's volume runs over the column's width from its top.
    int volume_area_width;
    int volume_area_top;
    int volume_area_bottom;
};

inline constexpr layout default_layout = {
    0.0f, 12.0f, 2.0f, 2.0f, 30.0f, 0.0f,
    {
        {0, 0, 0, 0, no_spot, 0},
        {0, 0, 16, 16, system_menu_spot, 0},
        {-28, 0, -19, 9, minimise_spot, anchor_right},
        {-19, 0, -10, 9, maximise_spot, anchor_right},
        {-10, 0, 0, 9, close_spot, anchor_right},
    },
    0.0f, 94.0f, 4.0f, 4.0f, 24.0f, 4.0f,
    {
        {0, 0, 0.0f, no_control},
        {14, 13, 7.5f, play_button},
        {31, 13, 7.5f, play_pause_button},
        {48, 13, 7.5f, stop_button},
        {65, 13, 7.5f, previous_button},
        {82, 13, 7.5f, next_button},
        {14, 30, 7.5f, sleep_button},
        {31, 30, 7.5f, full_screen_button},
        {48, 30, 7.5f, asterisk_button},
        {65, 30, 7.5f, list_button},
        {82, 30, 7.5f, eject_button},
        {0, 0, 0.0f, no_control},
    },
    12.0f, 4.0f, 28.0f,
    107, 25, 8, 5,
};

// Pixel size of a loaded image, as its D3DXIMAGE_INFO reports it.
struct image_size {
    unsigned width;
    unsigned height;
};

// The images the geometry depends on (the drag thumb shares the thumb's).
struct images {
    image_size panel;   // twelve pictures stacked vertically
    image_size track;
    image_size thumb;
    image_size volume_marker;
    image_size title_bar;
};

inline constexpr images default_images = {{130, 480}, {190, 6}, {19, 13}, {15, 6}, {60, 16}};

// ---- Display scale ----
// The table and the images above are in pixels at 96 DPI. A window on a
// monitor of another DPI uses them scaled by dpi / 96, in physical pixels;
// everything below then works on the scaled values as it does on these.

// Lengths times the scale; a spot's edges rounded to whole pixels, a
// button's centre to the pixel that the scaled picture's centre pixel falls
// on. Scale 1 gives the table unchanged.
layout scale_layout(const layout& table, float scale);
// The images as drawn at the scale, rounded to whole pixels.
images scale_images(const images& sizes, float scale);

// The number of panel pictures stacked in the panel image.
constexpr int panel_pictures = 12;

// What the geometry of one frame derives from the window size and the fade
// level. The letters are those used in the comments of the functions below.
struct metrics {
    int width;           // W
    int height;          // H
    float opacity;       // o
    float panel_height;  // F: panel image height / 12
    float panel_offset;  // P = F * (o - 1): 0 shown, -F hidden
    float title_height;  // h_t: title image height
    float title_offset;  // T = h_t * (1 - o): 0 shown, h_t hidden
    float left_column;   // A: panel left margin + left width
    float right_column;  // B: panel right width + right margin
    float track_start;   // S: panel left width + track left cap
    float thumb_travel;  // L = W - S - B - thumb width
    int drag_origin;
    int volume_width;
    int volume_top;
    int volume_bottom;
    images sizes;
};

metrics measure(const layout& table, const images& sizes, int width, int height, float opacity);

// ---- Fade ----

// Whether the bands should be shown: during a position drag, or while the
// pointer (y = -1 meaning none) is strictly inside the bottom panel height
// or the top title height. Compared in floats.
bool bands_wanted(const images& sizes, int window_height, int pointer_y, bool dragging_position);

// One frame's step of the fade level towards 1 or 0, by 0.1, clamped to 0..1.
float fade(float opacity, bool wanted);

// The tint for every strip vertex: white, with alpha trunc(min(o, 0.9) * 255).
DWORD fade_colour(float opacity);

// Whether strips tinted for this fade level change any pixel: a tint without
// alpha leaves what is under them as it was.
bool bands_visible(float opacity);

// Whether a shape whose lowest point is at `lowest` (scene units, y upwards
// from the client's centre) reaches below the top edge of a window `window_height`
// high: the caption rides above that edge with the hidden title bar.
bool reaches_below_top_edge(float lowest, int window_height);

// ---- Strip geometry, layout space ----

// The corners of an 8-vertex strip: three columns of quads between four
// x positions, from a bottom y to a top y.
struct columns {
    float x[4];
    float bottom;
    float top;
};

// The corners of a 4-vertex strip.
struct quad {
    float left;
    float right;
    float bottom;
    float top;
};

columns panel_columns(const metrics& m);
columns track_columns(const layout& table, const metrics& m);
columns title_bar_columns(const layout& table, const metrics& m);
// The thumb at X = L * position_percent / 100 + S + w_m / 2.
quad thumb_quad(const layout& table, const metrics& m, float position_percent);
// The drag thumb at D = drag_offset + S + w_m / 2; pass the clamped offset.
quad drag_thumb_quad(const layout& table, const metrics& m, int drag_offset);
// The volume marker centred on V = volume_base + volume_level * volume_range.
quad volume_marker_quad(const layout& table, const metrics& m, float volume_level);

// Write x, y and z (0) of the vertices, leaving colour and texture
// coordinates alone. An 8-vertex strip goes bottom, top at each x in turn;
// a 4-vertex strip goes (left, bottom), (left, top), (right, bottom),
// (right, top). `vertices` points to 8 and 4 vertices respectively.
void place(const columns& corners, strip_vertex* vertices);
void place(const quad& corners, strip_vertex* vertices);

// ---- Texture coordinates ----

// The u of each of the four x positions of an 8-vertex strip, and the v of
// its bottom and top vertices.
struct column_map {
    float u[4];
    float v_bottom;
    float v_top;
};

// The panel picture is chosen by v: hover_id / 12 at the top and
// (hover_id + 1) / 12 at the bottom, with 1/12 taken as a float.
column_map panel_map(const metrics& m, int hover_id);
column_map track_map(const layout& table, const metrics& m);
column_map title_bar_map(const layout& table, const metrics& m);

// Write u and v of 8 vertices by the map, of 4 vertices over the whole image.
void map(const column_map& coordinates, strip_vertex* vertices);
void map_whole_image(strip_vertex* vertices);

// ---- Hit tests, window space ----
// `m` is measured with the window's current size and the fade level of the
// last frame drawn.

// The first title spot containing (x, y + trunc(T)), or no_spot.
int title_hit(const layout& table, const metrics& m, int x, int y);
// The first button whose circle strictly contains the point, or no_control.
int button_hit(const layout& table, const metrics& m, int x, int y);
// The panel's middle column: x in [trunc(A), trunc(W - B)),
// y in [H - trunc(F + P), H - trunc(P)).
bool in_track_area(const metrics& m, int x, int y);
// The thumb's rectangle in window space, from its second and third vertices
// (y = H - trunc(vertex y)), normalised. `thumb` points to its 4 vertices.
RECT thumb_rect(const strip_vertex* thumb, int window_height);
bool in_thumb(const RECT& thumb, int x, int y);
// A column at the right edge (25 pixels at 96 DPI), from 8 pixels below the
// panel's top to 5 pixels above its bottom.
bool in_volume_area(const metrics& m, int x, int y);
// The control to highlight: a button, else nothing over the thumb, else the
// volume area, else nothing.
int hover_hit(const layout& table, const metrics& m, const RECT& thumb, int x, int y);
// Whether the point falls on any spot, button or slider.
bool on_controls(const layout& table, const metrics& m, const RECT& thumb, int x, int y);

// ---- Sliders ----

// drag_offset for a pointer at window x during a position drag: x - 107 at 96 DPI.
int drag_offset_at(const metrics& m, int x);
// drag_offset clamped to 0..trunc(L); 0 when there is no travel at all.
int clamp_drag(int drag_offset, const metrics& m);
// Where a drag with the clamped offset would seek to, in percent of the
// duration; 0 when there is no travel.
float drag_percent(int clamped_offset, const metrics& m);

// off(y): the pointer's distance below the panel's top edge.
int below_panel_top(const metrics& m, int y);
// The linear volume a pointer at window y stands for, (25 - (off(y) - 8)) / 25
// at 96 DPI, not clamped: 1 at 8 pixels below the panel's top, 0 at 33.
float pointer_volume(const metrics& m, int y);
// A linear volume clamped to 0..1; anything not above 0 (NaN too) is 0.
float clamp_volume(float volume);
// IBasicAudio::put_Volume's value for a linear volume: hundredths of a
// decibel, trunc(100 * clamp(20 * log10(clamped volume), -100, 0)).
long audio_volume(float volume);

// ---- Transforms ----

struct offset {
    float x;
    float y;
};

// The translation that maps layout space onto the scene's projection,
// which is centred on the window: (-W / 2, -H / 2).
offset layout_origin(const metrics& m);
// The caption's translation, applied after scaling the mesh by the caption
// scale: (-w_c / 2, H / 2 + T - h_c), with (w_c, h_c) the caption size.
offset caption_translation(const metrics& m, int caption_width, int caption_height);

} // namespace controls
