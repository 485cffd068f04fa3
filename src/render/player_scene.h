// The root of the drawing: the video quad (or the splash image when there
// is no video frame) and the on-screen controls over it.
#pragma once

#include "player/dimensions.h"
#include "player/subtitle_state.h"
#include "render/direct3d_object.h"
#include "render/on_screen_notice.h"
#include "render/screen_text.h"
#include "render/strip.h"
#include "shell/message_handler.h"
#include "utility/com_ptr.h"
#include "utility/critical_section.h"

#include <cstdint>
#include <memory>
#include <string>

class player_controls;
class player_window;
class tolvik;

class player_scene : public message_handler, public direct3d_object {
public:
    player_scene(tolvik* player, player_window* window);
    virtual ~player_scene();

    bool wants_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

    HRESULT create_device_objects(IDirect3DDevice9* device) override;
    HRESULT restore_device_objects() override;
    HRESULT invalidate_device_objects() override;
    HRESULT delete_device_objects() override;

    // Draws the picture of `picture`'s size centred in a `client`-sized
    // frame, unless the frame has already copied it onto the back buffer at
    // its own size, and the controls over it. With `texts_blendable` (the
    // picture copied unscaled) and no controls drawn, the subtitles and the
    // notice are left out and true returned: blend_texts() puts them onto
    // the back buffer after the scene, without a draw call.
    bool render(dimensions picture, dimensions client, bool picture_copied, bool texts_blendable = false);
    // The subtitles and the notice blended onto `target` on the CPU (outside
    // a scene), where render() left them out.
    void blend_texts(dimensions picture, dimensions client, IDirect3DSurface9* target);
    // The splash image as the picture shows it at `size`, drawn into a
    // render target of that size once per size and device, so that a frame
    // copies it instead of drawing it; null when it cannot be made.
    IDirect3DTexture9Ptr splash_at(dimensions size);
    void update_video_quad(int width, int height);
    void set_quad_colours(std::uint32_t colour);
    // Records the pointer position for the controls ((-1, -1): no pointer).
    void set_mouse_position(int x, int y);
    // Shows the notice of a change in the picture's top-left corner from
    // `now` (ms of GetTickCount64), the last one in place of any before.
    void show_notice(const std::wstring& text, std::int64_t now);
    // Whether a frame drawn at `now` would show the notice otherwise than
    // the last frame did: while it shows or fades (until
    // notice.animating_until()), and once after that to take it away.
    bool notice_needs_frame(std::int64_t now);
    // The subtitles the frame shows (the frame takes them under the
    // player's lock): copied when their generation moved on.
    void set_subtitles(const subtitles::drawn& shown);

    player_window* window;
    utility::critical_section lock;
    IDirect3DDevice9Ptr device;
    std::unique_ptr<strip> video_strip;
    IDirect3DTexture9Ptr splash_texture;
    IDirect3DTexture9Ptr video_texture;
    IDirect3DTexture9Ptr splash_picture;
    dimensions splash_picture_size{0, 0};
    tolvik* player;
    std::unique_ptr<player_controls> controls;
    on_screen_notice notice;
    screen_text notice_text;
    // The cues shown, stacked into one text, and where they go.
    std::wstring subtitle_lines;
    bool subtitles_on_top = false;
    std::uint32_t subtitle_generation = 0;
    screen_text subtitle_text;

private:
    // Drops the splash drawn at a size, with the device objects.
    void release_splash_picture();
    // The opaque picture quad of `size`, centred in a `client`-sized frame.
    void draw_picture(IDirect3DTexture9* texture, dimensions size, dimensions client);
    // Each drawn as a quad, or with `onto` blended onto that surface.
    void draw_notice(dimensions picture, dimensions client, std::int64_t now, IDirect3DSurface9* onto = nullptr);
    void draw_subtitles(dimensions picture, dimensions client, IDirect3DSurface9* onto = nullptr);
};
