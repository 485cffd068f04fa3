// One frame: the newest video texture goes to the scene (converted at the
// picture's size when that pays), the controls get the volume and the
// position, a picture shown at its texture's size is copied onto the back
// buffer, and the scene is drawn under the video stream's lock and
// presented (the texts over such a copy, with nothing else drawn, blended
// on the CPU); a frame that would show what the last one showed is not
// drawn at all.
#include "player/tolvik.h"

#include "controls/controls_layout.h"
#include "controls/player_controls.h"
#include "render/allocator_presenter.h"
#include "render/frame_geometry.h"
#include "render/player_scene.h"
#include "render/redraw_rule.h"
#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <optional>

namespace {

const DWORD clear_colour = 0xFF000000;  // opaque black

// A texture's first level and its size; none for no texture.
IDirect3DSurface9Ptr top_level(IDirect3DTexture9* texture, dimensions& size)
{
    IDirect3DSurface9Ptr level;
    if (texture == nullptr) return level;
    utility::com_check(texture->GetSurfaceLevel(0, &level));
    D3DSURFACE_DESC description;
    utility::com_check(level->GetDesc(&description));
    size = {static_cast<int>(description.Width), static_cast<int>(description.Height)};
    return level;
}

dimensions client_area(HWND window)
{
    RECT client = {};
    if (!::GetClientRect(window, &client)) return dimensions{0, 0};
    return dimensions{client.right - client.left, client.bottom - client.top};
}

// What a frame of the scene would show.
frame_look look_of(player_scene& scene, dimensions window, dimensions picture, bool video)
{
    player_controls& controls = *scene.controls;
    utility::scoped_lock hold(controls.lock);
    frame_look look;
    look.window = window;
    look.picture = picture;
    look.video = video;
    look.volume_level = controls.volume_level;
    look.position_percent = controls.position_percent;
    if (controls::bands_visible(controls.opacity)) {
        look.pointer_x = controls.mouse_position.x;
        look.pointer_y = controls.mouse_position.y;
    }
    look.dragging_position = controls.dragging_position;
    look.drag_offset = controls.drag_offset;
    look.caption = controls.display_text;
    look.caption_built = controls.caption_attempted;
    return look;
}

// A graph that cannot tell a position or length answers E_NOTIMPL or
// E_FAIL; any other failure is an error of the frame.
bool graph_knows(HRESULT hr)
{
    if (FAILED(hr) && hr != E_NOTIMPL && hr != E_FAIL) _com_issue_error(hr);
    return SUCCEEDED(hr);
}

// The position bar's place: none for a medium without length.
float percent_of(const controls::playback_time& time)
{
    if (!time.loaded || !time.position_known || time.duration <= 0) return -1.0f;
    return static_cast<float>(time.position) * 100.0f / static_cast<float>(time.duration);
}

} // namespace

void tolvik::render()
{
    // A frame that comes while this one is drawn asks for another.
    render_waiting = false;
    try {
        // What was asked for during a load, once the load has let go of the
        // lock (each request takes it itself).
        run_deferred_requests();
        // A load holds player_lock for as long as RenderFile takes: a frame
        // never waits for it, and shows the volume and position it read last.
        utility::scoped_try_lock hold(player_lock);
        // The seek keys' presses since the last frame, before the position
        // is read; without the lock they wait for a later frame.
        if (hold.locked) apply_seek();
        if (!scene) _com_issue_error(E_POINTER);
        // The presenter goes with its graph under the lock: without it only
        // the splash can be drawn. A video frame stays on the screen meanwhile.
        if (!hold.locked && has_video) return;
        const bool with_video = hold.locked && has_video;
        // One frame is drawn at one picture size, in one client area.
        const picture_placement placement = shown_placement();
        const dimensions picture = placement.picture;
        const dimensions window = placement.client;
        // The window's share of the back buffer, presented 1:1 onto its client area.
        const frame_region region = placement.region;

        IDirect3DTexture9Ptr texture;
        if (with_video) {
            if (presenter == nullptr) _com_issue_error(E_POINTER);
            // Converted again when the picture's size changed since the frame came.
            texture = presenter->get_presented_texture(allocator_id, placement);
        }
        {
            utility::scoped_lock scene_hold(scene->lock);
            scene->video_texture = texture;
        }
        // The picture's level for a copy; the scene holds the texture itself.
        dimensions texture_size{0, 0};
        IDirect3DSurface9Ptr picture_level = top_level(texture, texture_size);
        const bool showing_video = static_cast<bool>(picture_level);
        texture = nullptr;

        bool subtitles_changed = false;
        if (hold.locked) {
            kept_volume = shown_volume();
            kept_time = playback_time();
            kept_position = percent_of(kept_time);
            // At the position the read-out shows; the texts are copied only when they change.
            const subtitles::drawn shown = subtitle_texts_at(kept_time.position);
            subtitles_changed = shown.changed;
            scene->set_subtitles(shown);
        }
        scene->controls->volume_level = kept_volume;
        scene->controls->position_percent = kept_position;
        scene->controls->playback = kept_time;

        if (!device) _com_issue_error(E_POINTER);
        // A minimised window shows nothing; the next frame after it comes back draws.
        if (region.empty() || ::IsIconic(main_window.get_handle())) return;

        // Nothing on the screen would change: nothing is drawn.
        frame_look look = look_of(*scene, window, picture, showing_video);
        const std::uint32_t video_frames = frames_presented;
        redraw_inputs change;
        change.playing = state == player_state::playing;
        change.video_frame = with_video && video_frames != drawn_video_frames;
        change.repaint = repaint_wanted || !drawn_look;
        change.look_changed = !drawn_look || *drawn_look != look;
        {
            player_controls& controls = *scene->controls;
            utility::scoped_lock controls_hold(controls.lock);
            change.panel_opacity = controls.opacity;
            // The height the controls lay themselves out in.
            change.panel_wanted = controls::bands_wanted(controls.image_sizes(), window_size.height,
                                                         controls.mouse_position.y, controls.dragging_position);
            change.text_changing = controls.readout_due();
        }
        change.text_changing = change.text_changing || subtitles_changed
                               || scene->notice_needs_frame(static_cast<std::int64_t>(::GetTickCount64()));
        if (!frame_would_differ(change)) return;
        // Taken as drawn from here: a frame that fails is not drawn again
        // until something changes. Drawing builds the caption.
        repaint_wanted = false;
        look.caption_built = true;
        drawn_look = look;
        drawn_video_frames = video_frames;

        // Without a video frame the splash shows, drawn once at the
        // picture's size (before the frame's viewport: drawing it sets its own).
        if (!picture_level) picture_level = top_level(scene->splash_at(picture), texture_size);

        // At its own size the picture is a copy of texels onto pixels: a
        // blit costs far less than drawing the textured quad, and the
        // pixels are the same. Scaled, a filtered blit draws what the quad
        // would.
        std::optional<picture_copy> copy =
            picture_level ? unscaled_copy(window, picture, texture_size, region) : std::nullopt;
        const bool copy_scaled = picture_level && !copy;
        if (copy_scaled) copy = scaled_copy(window, picture, texture_size, region);

        const D3DVIEWPORT9 viewport = {0, 0, region.width, region.height, 0.0f, 1.0f};
        utility::com_check(device->SetViewport(&viewport));
        // The picture is opaque: only the bars around it need clearing.
        const std::vector<D3DRECT> margins = margins_of(window, picture, region);
        if (!margins.empty())
            utility::com_check(device->Clear(static_cast<DWORD>(margins.size()), margins.data(), D3DCLEAR_TARGET,
                                             clear_colour, 1.0f, 0));

        utility::shared_section stream_lock;
        if (has_video) {
            bool known = false;
            {
                utility::scoped_lock presenter_hold(presenter->lock);
                known = presenter->stream_locks.find(allocator_id) != presenter->stream_locks.end();
            }
            if (known) stream_lock = presenter->get_stream_lock(allocator_id);
        }
        // Client pixels, origin at the centre, y upwards.
        const D3DXMATRIX projection = frame_projection(window, region);
        auto compose = [&] {
            IDirect3DSurface9Ptr back_buffer;
            if (copy) {
                utility::com_check(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
                utility::com_check(device->StretchRect(picture_level, &copy->source, back_buffer, &copy->target,
                                                       copy_scaled ? D3DTEXF_LINEAR : D3DTEXF_NONE));
            }
            // Over a picture copied texel for pixel with nothing else drawn,
            // the texts are blended on the CPU: a frame of copies alone.
            const bool blendable = copy && !copy_scaled;
            bool blend_texts = false;
            {
                utility::com_check(device->BeginScene());
                IDirect3DDevice9* drawing = device.GetInterfacePtr();
                utility::scope_guard end_scene([drawing] { drawing->EndScene(); });
                utility::com_check(device->SetTransform(D3DTS_PROJECTION, &projection));
                blend_texts = scene->render(picture, window, copy.has_value(), blendable);
                end_scene.dismiss();
                device->EndScene();
            }
            if (blend_texts) scene->blend_texts(picture, window, back_buffer);
        };
        if (stream_lock) {
            utility::scoped_lock stream_hold(*stream_lock);
            compose();
        } else {
            compose();
        }
        stream_lock.reset();
        picture_level = nullptr;

        // The region onto the whole client area: 1:1 unless the window is
        // larger than the back buffer.
        const RECT source = {0, 0, static_cast<LONG>(region.width), static_cast<LONG>(region.height)};
        utility::com_check(device->Present(&source, nullptr, nullptr, nullptr));
        ++presents;
    } catch (const _com_error& e) {
        utility::trace_com_error("void __cdecl tolvik::render(void)", e);
    }
}

picture_placement tolvik::shown_placement()
{
    picture_placement placement;
    {
        // The streaming thread refits the window and the picture when the
        // video's aspect is corrected.
        utility::scoped_lock hold_sizes(size_lock);
        placement.picture = picture_size;
    }
    // The client area the window has, not the size kept for it: the system
    // is asked for even sizes, so the window can be a pixel narrower or
    // lower, and a region of the kept size would be stretched onto it by
    // Present.
    placement.client = client_area(main_window.get_handle());
    placement.region =
        region_for(placement.client, present_parameters.BackBufferWidth, present_parameters.BackBufferHeight);
    return placement;
}

controls::playback_time tolvik::playback_time()
{
    utility::scoped_lock hold(player_lock);
    controls::playback_time time;
    // Without the interface (a load that raised) there is no position either.
    if (state == player_state::unloaded || !media_seeking) return time;
    time.loaded = true;
    // A graph that cannot tell its length shows the position alone.
    LONGLONG position = 0;
    LONGLONG duration = 0;
    time.position_known = graph_knows(media_seeking->GetCurrentPosition(&position));
    if (time.position_known) time.position = position;
    if (graph_knows(media_seeking->GetDuration(&duration))) time.duration = duration;
    return time;
}

float tolvik::playback_percent() { return percent_of(playback_time()); }
