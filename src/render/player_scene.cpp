/*
 * Composes a frame in layers: the picture quad, the controls, then the subtitles and the notice.
 * Device calls fan out from the scene to the controls, the two text objects and the video strip;
 * render() and blend_texts() throw until create_device_objects() has stored a device.
 * set_subtitles() and show_notice() store state under `lock`, and render(), or blend_texts() after
 * render() returned true, turns it into pixels under the same lock. The thread that holds the lock
 * enters it again, as when splash_at() reaches update_video_quad() through draw_picture(), and the
 * controls' lock is taken after it.
 */
#include "render/player_scene.h"

#include "controls/player_controls.h"
#include "player/tolvik.h"
#include "render/frame_geometry.h"
#include "render/png_texture.h"
#include "render/subtitle_placement.h"
#include "shell/player_window.h"
#include "utility/com_error.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include "resource.h"

#include <algorithm>

player_scene::player_scene(tolvik* p, player_window* w)
    : window(w), video_strip(new strip(4)), player(p), controls(new player_controls(p, w))
{
    // The order used below is this lock first, then the controls' lock; taking them the other way
    // round elsewhere could deadlock.
    lock.set_rank(utility::lock_rank::scene);
}

// Defined here because the header merely forward-declares player_controls, and deleting it through
// the unique_ptr needs the complete type.
player_scene::~player_scene() = default;

bool player_scene::wants_message(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    return controls->wants_message(handle, message, wparam, lparam);
}

LRESULT player_scene::message_proc(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    return controls->message_proc(handle, message, wparam, lparam);
}

// The device is stored before the children are asked. The first failure ends the chain, so after
// an error the later ones have not been given this device.
HRESULT player_scene::create_device_objects(IDirect3DDevice9* d)
{
    device = d;
    HRESULT hr = controls->create_device_objects(d);
    if (FAILED(hr)) return hr;
    hr = notice_text.create_device_objects(d);
    if (FAILED(hr)) return hr;
    hr = subtitle_text.create_device_objects(d);
    if (FAILED(hr)) return hr;
    return video_strip->create_device_objects(d);
}

HRESULT player_scene::restore_device_objects()
{
    // A failed load throws _com_error instead of returning a code, and then none of the children
    // is restored.
    splash_texture = load_png_texture(device, IDB_SPLASH);
    HRESULT hr = controls->restore_device_objects();
    if (FAILED(hr)) return hr;
    hr = video_strip->restore_device_objects();
    if (FAILED(hr)) return hr;
    hr = subtitle_text.restore_device_objects();
    if (FAILED(hr)) return hr;
    return notice_text.restore_device_objects();
}

HRESULT player_scene::invalidate_device_objects()
{
    release_splash_picture();
    HRESULT hr = controls->invalidate_device_objects();
    if (FAILED(hr)) return hr;
    hr = video_strip->invalidate_device_objects();
    if (FAILED(hr)) return hr;
    hr = notice_text.invalidate_device_objects();
    if (FAILED(hr)) return hr;
    hr = subtitle_text.invalidate_device_objects();
    if (FAILED(hr)) return hr;
    // It lies in the default pool, which a plain (not extended) device needs emptied before it can
    // be reset.
    splash_texture = nullptr;
    // The last frame's texture, held until the next frame is drawn: it
    // would keep the device it was made on alive past its replacement.
    {
        utility::scoped_lock hold(lock);
        video_texture = nullptr;
    }
    return S_OK;
}

HRESULT player_scene::delete_device_objects()
{
    release_splash_picture();
    video_strip->delete_device_objects();
    notice_text.delete_device_objects();
    subtitle_text.delete_device_objects();
    controls->delete_device_objects();
    device = nullptr;
    return S_OK;
}

// Clearing the size along with the texture makes splash_at() try again on its next call, even for
// a size that failed before.
void player_scene::release_splash_picture()
{
    splash_picture = nullptr;
    splash_picture_size = dimensions{0, 0};
}

// A missing device throws to the caller, but a COM error while drawing is traced and ends the
// frame early with false, so the caller is not told to blend the texts.
bool player_scene::render(dimensions picture, dimensions client, bool picture_copied, bool texts_blendable)
{
    if (!device) _com_issue_error(D3DERR_INVALIDCALL);
    utility::scoped_lock hold(lock);
    try {
        if (!picture_copied) draw_picture(video_texture ? video_texture : splash_texture, picture, client);
        const bool controls_drawn = controls->render(client);
        // A frame that draws nothing else has no scene for the rasteriser;
        // the texts' quads would add one.
        if (texts_blendable && !controls_drawn) return true;
        draw_subtitles(picture, client);
        draw_notice(picture, client, static_cast<std::int64_t>(::GetTickCount64()));
    } catch (const _com_error& e) {
        utility::trace_com_error("void __cdecl player_scene::render(void)", e);
    }
    return false;
}

// Keeps the order of render(), so the notice lies over the subtitles whichever way they reach the
// frame.
void player_scene::blend_texts(dimensions picture, dimensions client, IDirect3DSurface9* target)
{
    if (!device) _com_issue_error(D3DERR_INVALIDCALL);
    utility::scoped_lock hold(lock);
    try {
        draw_subtitles(picture, client, target);
        draw_notice(picture, client, static_cast<std::int64_t>(::GetTickCount64()), target);
    } catch (const _com_error& e) {
        utility::trace_com_error("void __cdecl player_scene::blend_texts(void)", e);
    }
}

// The world transform stays set afterwards, which is why screen_text::draw() sets its own.
void player_scene::draw_picture(IDirect3DTexture9* texture, dimensions size, dimensions client)
{
    // The quad spans (0, 0)..(w, h); the translation centres it on whole
    // pixels, so that at 100 % every video pixel meets one window pixel.
    // An odd leftover pixel goes right and below (y points up here).
    D3DXMATRIX world;
    // The quad's origin is its lower left corner, so its whole height is taken off as well to
    // bring the top edge to the centred start.
    D3DXMatrixTranslation(&world, centred_start(client.width, size.width),
                          -centred_start(client.height, size.height) - static_cast<float>(size.height), 0.0f);
    utility::com_check(device->SetTransform(D3DTS_WORLD, &world));
    update_video_quad(size.width, size.height);
    set_quad_colours(0xFFFFFFFF);
    video_strip->update_vertex_buffer();
    // The picture is opaque and drawn first: not blended. The controls over
    // it blend again.
    utility::com_check(device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
    // The guard brings blending back even when draw() throws.
    IDirect3DDevice9* drawing = device.GetInterfacePtr();
    utility::scope_guard restore([drawing] { drawing->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE); });
    video_strip->draw(texture);
}

void player_scene::draw_notice(dimensions picture, dimensions client, std::int64_t now, IDirect3DSurface9* onto)
{
    text_request wanted;
    wanted.text = notice.text_at(now);
    const float scale = window != nullptr ? window->display_scale() : 1.0f;
    wanted.pixel_height = scaled_pixels(notice_height, scale);
    const POINT at = notice_corner(picture, client, scale);
    // With a client 800 wide, the corner at 20 and a scaled margin of 12, lines wrap at 768. The
    // floor of 1 matters: rasterise_text() takes a width of zero or less as no wrapping at all.
    wanted.wrap_width = std::max(1, client.width - static_cast<int>(at.x) - scaled_pixels(notice_margin, scale));
    notice_text.set(wanted);
    if (onto != nullptr)
        notice_text.blend_onto(onto, at.x, at.y, client, notice.alpha_at(now));
    else
        notice_text.draw(at.x, at.y, client, notice.alpha_at(now));
    // Told last, so a notice whose drawing threw does not count as drawn.
    notice.drawn(now);
}

void player_scene::set_subtitles(const subtitles::drawn& shown)
{
    utility::scoped_lock hold(lock);
    // A repeated generation costs no stacking of cues. The stored one starts at 0, so a first set
    // numbered 0 counts as known already.
    if (shown.generation == subtitle_generation) return;
    subtitle_generation = shown.generation;
    subtitle_lines = subtitle_layout::stacked(shown.cues);
    subtitles_on_top = shown.cues.top;
}

void player_scene::draw_subtitles(dimensions picture, dimensions client, IDirect3DSurface9* onto)
{
    const RECT visible = subtitle_layout::visible_picture(picture, client);
    text_request wanted;
    wanted.text = subtitle_lines;
    wanted.pixel_height = subtitle_layout::text_height(visible);
    wanted.wrap_width = subtitle_layout::wrap_width(visible);
    wanted.alignment = text_alignment::centred;
    // Without text the request keeps only the sizes: nothing is made.
    subtitle_text.set(wanted);
    if (wanted.text.empty()) return;
    subtitle_layout::bands covered{client.height, 0};
    {
        // Held just while the controls' measures are read: extent() below may rasterise the text,
        // which would keep the lock much longer.
        utility::scoped_lock controls_hold(controls->lock);
        const controls::metrics m = controls->metrics_for(client.width, client.height);
        covered = subtitle_layout::bands{controls::panel_top(m), controls::title_bottom(m)};
    }
    const dimensions extent = subtitle_text.extent();
    // The place depends on the text's size, so a changed text is built by extent() here, before
    // draw() or blend_onto() needs it.
    const POINT at = subtitle_layout::corner(visible, covered, extent, wanted.pixel_height, subtitles_on_top);
    if (onto != nullptr)
        subtitle_text.blend_onto(onto, at.x, at.y, client, 1.0f);
    else
        subtitle_text.draw(at.x, at.y, client, 1.0f);
}

void player_scene::show_notice(const std::wstring& text, std::int64_t now)
{
    utility::scoped_lock hold(lock);
    notice.show(text, now);
}

bool player_scene::notice_needs_frame(std::int64_t now)
{
    utility::scoped_lock hold(lock);
    return notice.needs_frame(now);
}

IDirect3DTexture9Ptr player_scene::splash_at(dimensions size)
{
    utility::scoped_lock hold(lock);
    if (!device || !splash_texture || size.width <= 0 || size.height <= 0) return IDirect3DTexture9Ptr();
    // After a failed try this gives null, since the size is stored before the target is made.
    if (size == splash_picture_size) return splash_picture;
    // Tried once per size: a target that cannot be made leaves the quad.
    splash_picture = nullptr;
    splash_picture_size = size;

    IDirect3DTexture9Ptr target;
    IDirect3DSurface9Ptr target_level, previous_target, previous_depth;
    if (FAILED(device->CreateTexture(size.width, size.height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                     D3DPOOL_DEFAULT, &target, nullptr)) ||
        FAILED(target->GetSurfaceLevel(0, &target_level)) || FAILED(device->GetRenderTarget(0, &previous_target)))
        return IDirect3DTexture9Ptr();
    // No depth buffer while drawing into the target: the picture is not
    // depth-tested, and the device's buffer may be smaller than the target.
    device->GetDepthStencilSurface(&previous_depth);
    IDirect3DDevice9* drawing = device.GetInterfacePtr();
    IDirect3DSurface9* back = previous_target.GetInterfacePtr();
    IDirect3DSurface9* depth = previous_depth.GetInterfacePtr();
    // Declared after the smart pointers, so it runs before they release the surfaces, on the
    // failing paths too.
    utility::scope_guard put_back([drawing, back, depth] {
        drawing->SetRenderTarget(0, back);
        drawing->SetDepthStencilSurface(depth);
    });
    try {
        // Setting a render target also resets the viewport to the whole of it, so none is set
        // here.
        utility::com_check(device->SetRenderTarget(0, target_level));
        utility::com_check(device->SetDepthStencilSurface(nullptr));
        const D3DXMATRIX projection =
            frame_projection(size, frame_region{static_cast<UINT>(size.width), static_cast<UINT>(size.height)});
        utility::com_check(device->SetTransform(D3DTS_PROJECTION, &projection));
        utility::com_check(device->BeginScene());
        utility::scope_guard end_scene([drawing] { drawing->EndScene(); });
        draw_picture(splash_texture, size, size);
        // The guard is there for a throw from draw_picture(). It is dismissed first because the
        // scene must end once, and here the result is checked.
        end_scene.dismiss();
        utility::com_check(device->EndScene());
    } catch (const _com_error&) {
        // The frame draws the quad itself then, and traces what keeps failing.
        return IDirect3DTexture9Ptr();
    }
    // Kept only once the scene has ended without an error, so a half-drawn target is not handed
    // out later.
    splash_picture = target;
    return splash_picture;
}

// Changes the vertices in memory; they reach the device with update_vertex_buffer(), which
// draw_picture() calls once the colours are set too.
void player_scene::update_video_quad(int width, int height)
{
    utility::scoped_lock hold(lock);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // y points up: the top edge (h) takes texture row 0.
    const float corners[4][4] = {
        {0, 0, 0, 1},
        {0, h, 0, 0},
        {w, 0, 1, 1},
        {w, h, 1, 0},
    };
    // For 640x360 the strip runs (0, 0), (0, 360), (640, 0), (640, 360): two triangles sharing the
    // diagonal from the upper left to the lower right.
    for (int i = 0; i < 4; ++i) {
        strip_vertex& v = video_strip->vertices[i];
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.z = 0.0f;
        v.u = corners[i][2];
        v.v = corners[i][3];
    }
}

void player_scene::set_quad_colours(std::uint32_t colour)
{
    utility::scoped_lock hold(lock);
    for (strip_vertex& v : video_strip->vertices) v.diffuse = colour;
}

void player_scene::set_mouse_position(int x, int y)
{
    utility::scoped_lock hold(lock);
    // Both coordinates change under the controls' lock, so a reader holding it cannot pair the x
    // of one position with the y of another.
    utility::scoped_lock controls_hold(controls->lock);
    controls->mouse_position.x = x;
    controls->mouse_position.y = y;
}
