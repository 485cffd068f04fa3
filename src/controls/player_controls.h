// The on-screen controls: the panel along the bottom edge (buttons, position
// bar, volume) and the title bar along the top (system menu, caption,
// window buttons), drawn over the video and faded in under the pointer.
#pragma once

#include "controls/controls_layout.h"
#include "controls/player_link.h"
#include "controls/time_readout.h"
#include "render/direct3d_object.h"
#include "render/screen_text.h"
#include "render/strip.h"
#include "shell/message_handler.h"
#include "utility/com_ptr.h"
#include "utility/critical_section.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class tolvik;

// One drawn piece: its strip, its image and the image's size.
struct control_element {
    explicit control_element(size_t vertex_count) : shape(new strip(vertex_count)), image_info() {}
    std::unique_ptr<strip> shape;
    IDirect3DTexture9Ptr texture;
    D3DXIMAGE_INFO image_info;
};

// The signature of D3DX's text mesh builder.
typedef HRESULT(WINAPI* text_mesh_builder)(IDirect3DDevice9* device, HDC dc, const wchar_t* text, float deviation,
                                           float extrusion, ID3DXMesh** mesh, ID3DXBuffer** adjacency,
                                           GLYPHMETRICSFLOAT* glyph_metrics);

class player_controls : public message_handler, public direct3d_object {
public:
    player_controls(tolvik* player, message_handler* owner_window);
    player_controls(player_link* player, message_handler* owner_window);
    virtual ~player_controls();
    player_controls(const player_controls&) = delete;
    player_controls& operator=(const player_controls&) = delete;

    bool wants_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

    HRESULT create_device_objects(IDirect3DDevice9* device) override;
    HRESULT restore_device_objects() override;
    HRESULT invalidate_device_objects() override;
    HRESULT delete_device_objects() override;

    // Pointer handling; `window` is the window the message came to.
    void on_mouse_move(HWND window, int x, int y, WPARAM wparam);
    void on_left_press(HWND window, int x, int y);
    void on_left_release(HWND window, int x, int y);
    // The drag's offset and percentage for a pointer at window x, as a frame
    // would compute them.
    void aim_position_drag(const controls::metrics& m, int x);

    // One frame, and its two steps (each under `lock`; the frame sets the
    // display scale before them). `client` is the frame's client area, where
    // the texts are placed on whole pixels; none ({0, 0}) stands for the
    // window's size. False when it drew nothing (bands hidden, no caption in
    // the window).
    bool render(dimensions client = dimensions{0, 0});
    void update_layout();
    void update_colours();

    // The time read-out and the time under the pointer over the bar, over
    // the bands of the layout `m` (under `lock`).
    void draw_times(const controls::metrics& m, dimensions client);
    // Whether the read-out's text differs from the one the last frame drew
    // while the bands show (a still picture needs a frame then); the
    // frame's playback time must be set first.
    bool readout_due() const;

    // Caption.
    void set_caption(const std::wstring& text);
    void compact_caption();
    void calculate_caption();
    // Lets the mesh go; the next frame builds it again.
    void release_caption();

    // The six elements in drawing order.
    std::array<control_element*, 6> elements();
    // The loaded images' sizes; the art's own sizes until they are loaded.
    controls::images image_sizes() const;
    // The geometry of a window of the given size at the current fade level.
    controls::metrics metrics_for(int width, int height) const;
    // Lays the controls and the caption out at the display scale (each
    // frame takes the window's).
    void set_scale(float display_scale);

    message_handler* owner_window;
    utility::critical_section lock;
    IDirect3DDevice9Ptr device;
    control_element panel;
    control_element track;
    control_element thumb;
    control_element drag_thumb;
    control_element volume_marker;
    control_element title_bar;
    IDirect3DTexture9Ptr white_texture;
    D3DXIMAGE_INFO white_info;
    IDirect3DTexture9Ptr caption_texture;
    D3DXIMAGE_INFO caption_info;
    // The layout table at `scale`.
    controls::layout layout;
    float scale = 1.0f;
    POINT mouse_position;
    float opacity;
    int hover_id;
    float caption_scale;
    std::wstring caption_text;
    std::wstring display_text;
    ID3DXMeshPtr caption_mesh;
    // Set once the present text was built for this width and device, or
    // failed to build (blanks have no outline): no frame tries again.
    bool caption_attempted;
    D3DXMATRIX caption_transform;
    SIZE caption_size;
    // The caption's lowest point below its origin, scaled (descenders).
    float caption_low = 0.0f;
    float volume_level;
    float position_percent;
    // The medium's time, set by each frame as the position is.
    controls::playback_time playback;
    screen_text readout;
    screen_text hover_time_label;
    bool dragging_position;
    int drag_offset;
    float drag_percent;
    bool dragging_volume;
    player_link* player;
    // The link to the core when built over the core itself.
    std::unique_ptr<tolvik_link> core_link;
    // D3DX's builder, tried first for the caption; replaceable.
    text_mesh_builder build_text;

private:
    player_controls(message_handler* owner_window, player_link* player, std::unique_ptr<tolvik_link> core_link);
};

// The default caption, shown while nothing is loaded.
extern const wchar_t default_caption[];

// The caption's letter height at 96 DPI, in pixels.
constexpr float caption_height = 14.0f;

// A caption text that fits the shell's path-shortening buffer (259 units and
// the terminator): longer texts lose their middle to "...", cut at path
// separators where there are any, so that the beginning and the file name
// stay.
std::wstring fit_shortening_buffer(const std::wstring& text);

// The shell's shortening stops at an ellipsis and the whole file name, which
// can still be wider than the bar. Such a text loses its end instead: the
// longest beginning that fits with "..." after it (a surrogate pair is never
// split), or only as much of "..." as fits. A text that fits is returned as
// it is.
std::wstring cut_to_width(const std::wstring& text, unsigned available,
                          const std::function<unsigned(const std::wstring&)>& width_of);
