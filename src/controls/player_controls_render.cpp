// The controls' images and vertex buffers through the device's life, and
// each frame's fade, layout, tint and drawing.
#include "controls/player_controls.h"

#include "shell/display_scale.h"

#include "render/png_texture.h"
#include "render/stage_state_guard.h"
#include "utility/com_error.h"
#include "utility/scoped_lock.h"

#include "resource.h"

#include <cmath>

namespace {

// The image of each element, in element order.
const int element_images[] = {IDB_PANEL, IDB_TRACK, IDB_THUMB, IDB_THUMB, IDB_VOLUME_MARKER, IDB_TITLE_BAR};

// Points into the strip's own vertices, so whatever place and map write through it changes the
// strip itself.
strip_vertex* corners(control_element& e) { return e.shape->vertices.data(); }

} // namespace

// The device is kept before anything else is created, since render refuses to run without it. The
// first failure returns at once and leaves the pieces before it created; delete_device_objects
// goes over all of them.
HRESULT player_controls::create_device_objects(IDirect3DDevice9* d)
{
    device = d;
    for (control_element* e : elements()) {
        const HRESULT hr = e->shape->create_device_objects(d);
        if (FAILED(hr)) return hr;
    }
    for (screen_text* text : {&readout, &hover_time_label}) {
        const HRESULT hr = text->create_device_objects(d);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT player_controls::restore_device_objects()
{
    const std::array<control_element*, 6> all = elements();
    // Elements and images are paired by index, so the order of elements() and that of
    // element_images must stay the same. Both thumbs name the same image but each loads its own
    // texture.
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->texture = load_png_texture(device, element_images[i], &all[i]->image_info);
    white_texture = load_png_texture(device, IDB_WHITE, &white_info);
    caption_texture = load_png_texture(device, IDB_BLACK, &caption_info);
    for (control_element* e : all) {
        const HRESULT hr = e->shape->restore_device_objects();
        if (FAILED(hr)) return hr;
    }
    for (screen_text* text : {&readout, &hover_time_label}) {
        const HRESULT hr = text->restore_device_objects();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The counterpart of restore_device_objects: what is dropped here is loaded or built again there,
// except the caption mesh. Direct3D 9 refuses to reset a device while default-pool resources are
// still held, so a new resource of that kind has to be let go here too.
HRESULT player_controls::invalidate_device_objects()
{
    for (control_element* e : elements()) {
        const HRESULT hr = e->shape->invalidate_device_objects();
        if (FAILED(hr)) return hr;
    }
    for (screen_text* text : {&readout, &hover_time_label}) {
        const HRESULT hr = text->invalidate_device_objects();
        if (FAILED(hr)) return hr;
    }
    for (control_element* e : elements()) e->texture = nullptr;
    white_texture = nullptr;
    caption_texture = nullptr;
    // The mesh lives in the default pool; the next render rebuilds it.
    release_caption();
    return S_OK;
}

// Results are ignored so that one failing piece does not keep the others from being let go. The
// device goes last, and from then on render throws.
HRESULT player_controls::delete_device_objects()
{
    for (control_element* e : elements()) e->shape->delete_device_objects();
    readout.delete_device_objects();
    hover_time_label.delete_device_objects();
    release_caption();
    device = nullptr;
    return S_OK;
}

bool player_controls::render(dimensions client)
{
    // Stands outside the try block, so a missing device reaches the caller as an exception, while
    // a Direct3D failure later in the frame is only traced and the method still returns true.
    if (!device) _com_issue_error(D3DERR_INVALIDCALL);
    utility::scoped_lock hold(lock);
    try {
        set_scale(player->display_scale());
        const dimensions size = player->window_size();
        if (client.width <= 0 || client.height <= 0) client = size;
        // These metrics use the fade level the last frame left, because update_layout has not yet
        // moved opacity on. The pointer is thus tested against the bands as they were last laid
        // out, and the thumb's corners read below also date from that layout.
        const controls::metrics before = metrics_for(size.width, size.height);
        const controls::offset origin = controls::layout_origin(before);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, origin.x, origin.y, 0.0f);
        utility::com_check(device->SetTransform(D3DTS_WORLD, &world));

        const RECT thumb_area = controls::thumb_rect(corners(thumb), size.height);
        // Has to be known before update_layout, which chooses the panel's part of the image by it,
        // and before the volume marker is uploaded or drawn.
        hover_id = controls::hover_hit(layout, before, thumb_area, mouse_position.x, mouse_position.y);

        // Built ahead of update_layout, which centres the caption by its size and scale.
        if (!caption_mesh && !caption_attempted) {
            // A caption that cannot be built (blanks have no outline) is
            // left out; the bands and their buttons are drawn all the same.
            try {
                calculate_caption();
            } catch (const _com_error& e) {
                // Caught here and not by the outer handler, which would end the whole frame. The
                // zero size leaves update_layout nothing stale to centre.
                utility::trace_com_error("void __cdecl player_controls::render(void)", e);
                caption_mesh = nullptr;
                caption_size = SIZE{0, 0};
            }
        }
        // The order matters: update_layout moves opacity one step, and update_colours and the
        // visibility test below both read the new value.
        update_layout();
        update_colours();

        // Hidden bands and a caption above the window change no pixel:
        // they are not drawn at all (the caption alone is thousands of
        // triangles).
        const bool bands = controls::bands_visible(opacity);
        // _42 is the vertical part of the translation; adding caption_low gives the caption's
        // lowest point, descenders included.
        const bool caption =
            caption_mesh && controls::reaches_below_top_edge(caption_transform._42 + caption_low, size.height);
        if (!bands && !caption) return false;

        if (bands) {
            // Uploaded only now, when both corners and colours are final. The drag thumb and the
            // volume marker follow the same conditions here as in the drawing below, so neither is
            // drawn from a buffer this frame did not fill.
            panel.shape->update_vertex_buffer();
            track.shape->update_vertex_buffer();
            if (dragging_position) drag_thumb.shape->update_vertex_buffer();
            if (hover_id == controls::volume_area) volume_marker.shape->update_vertex_buffer();
            thumb.shape->update_vertex_buffer();
            title_bar.shape->update_vertex_buffer();
        }

        // The stage states changed from here on are put back, however the
        // frame ends; the world transform above stays.
        stage_state_guard restore(device);

        if (bands) {
            // Alpha: the tint's times the image's; colour: the image's.
            utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE));
            utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE));
            utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE));

            // Later pieces cover earlier ones: the thumb lies on the track, and the dragged thumb
            // on the thumb that marks the playback position.
            panel.shape->draw(panel.texture);
            track.shape->draw(track.texture);
            thumb.shape->draw(thumb.texture);
            if (dragging_position) drag_thumb.shape->draw(drag_thumb.texture);
            if (hover_id == controls::volume_area) volume_marker.shape->draw(volume_marker.texture);
            title_bar.shape->draw(title_bar.texture);
        }

        // The caption takes colour and alpha from its vertices alone.
        if (caption) {
            // Replaces the world transform the bands were drawn with, so the bands have to come
            // first.
            utility::com_check(device->SetTransform(D3DTS_WORLD, &caption_transform));
            utility::com_check(device->SetTexture(0, caption_texture));
            utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE));
            utility::com_check(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1));
            utility::com_check(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE));
            utility::com_check(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1));
            utility::com_check(caption_mesh->DrawSubset(0));
            utility::com_check(device->SetTexture(0, nullptr));
        }
        // The metrics are computed afresh because opacity has changed since `before`; with the old
        // ones the texts would trail the sliding panel by a frame.
        if (bands) draw_times(metrics_for(size.width, size.height), client);
    } catch (const _com_error& e) {
        utility::trace_com_error("void __cdecl player_controls::render(void)", e);
    }
    return true;
}

// Each text is set before its extent is asked for, since its corner depends on the size of the new
// image. The read-out goes first because the hover time must keep clear of its rectangle. The
// alpha is the top byte of the fade colour: a byte of 128 gives 128 / 255, about 0.5.
void player_controls::draw_times(const controls::metrics& m, dimensions client)
{
    // As strong as the bands' tint.
    const float alpha = static_cast<float>(controls::fade_colour(opacity) >> 24) / 255.0f;
    text_request wanted;
    wanted.text = controls::readout_text(playback);
    wanted.pixel_height = scaled_pixels(controls::readout_height, scale);
    readout.set(wanted);
    const dimensions extent = readout.extent();
    const POINT at = controls::readout_corner(m, extent);
    readout.draw(at.x, at.y, client, alpha);

    text_request hover;
    hover.pixel_height = scaled_pixels(controls::hover_time_height, scale);
    if (playback.loaded && controls::in_track_area(m, mouse_position.x, mouse_position.y))
        hover.text = controls::hover_time_text(controls::hover_time(m, mouse_position.x, playback.duration),
                                               playback.duration);
    // Set even when the text is empty, so that the label does not keep the time of an earlier
    // hover.
    hover_time_label.set(hover);
    if (hover.text.empty()) return;
    const RECT readout_area{at.x, at.y, at.x + extent.width, at.y + extent.height};
    const dimensions hover_extent = hover_time_label.extent();
    const POINT hover_at = controls::hover_time_corner(m, mouse_position.x, hover_extent, readout_area);
    hover_time_label.draw(hover_at.x, hover_at.y, client, alpha);
}

// Compares texts, not times: a position that moves on without changing the written text asks for
// no frame.
bool player_controls::readout_due() const
{
    // Hidden bands draw no read-out: what it would say does not matter then.
    return controls::bands_visible(opacity) && controls::readout_text(playback) != readout.request().text;
}

void player_controls::update_layout()
{
    // render already holds this lock when it calls here, so it must be one that the same thread
    // can enter again.
    utility::scoped_lock hold(lock);
    const dimensions size = player->window_size();
    const controls::images sizes = image_sizes();

    // Comes before metrics_for, which works from the current fade level; all the geometry below
    // then belongs to the same step of the fade.
    opacity = controls::fade(opacity, controls::bands_wanted(sizes, size.height, mouse_position.y, dragging_position));
    const controls::metrics m = metrics_for(size.width, size.height);

    controls::offset at = controls::caption_translation(m, caption_size.cx, caption_size.cy);
    // Centred on whole pixels from the client's edge, like the rest of the
    // bands (its height follows the title bar's slide, as the bar does).
    const controls::offset corner = controls::layout_origin(m);
    // The distance from the corner is rounded, not the coordinate itself, as the corner may lie on
    // a half pixel. With a corner at -400.5 and a text at -57.3, the distance 343.2 becomes 343
    // and the text lands on -57.5.
    at.x = corner.x + std::round(at.x - corner.x);
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, caption_scale, caption_scale, 1.0f);
    D3DXMatrixTranslation(&translation, at.x, at.y, 0.0f);
    // D3DX multiplies row vectors, so the left matrix acts first. The other way round the
    // translation would be scaled too: a shift of 10 at scale 2 would become 20.
    caption_transform = scaling * translation;

    // on_mouse_move stores the offset unclamped. Clamping it each frame also keeps the drag inside
    // the bar when the window's size changes under it.
    if (dragging_position) {
        drag_offset = controls::clamp_drag(drag_offset, m);
        drag_percent = controls::drag_percent(drag_offset, m);
    }

    controls::place(controls::panel_columns(m), corners(panel));
    controls::place(controls::track_columns(layout, m), corners(track));
    controls::place(controls::thumb_quad(layout, m, position_percent), corners(thumb));
    if (dragging_position) controls::place(controls::drag_thumb_quad(layout, m, drag_offset), corners(drag_thumb));
    controls::place(controls::volume_marker_quad(layout, m, volume_level), corners(volume_marker));
    controls::place(controls::title_bar_columns(layout, m), corners(title_bar));

    // Only the panel's mapping depends on hover_id; the other pieces look the same wherever the
    // pointer is.
    controls::map(controls::panel_map(m, hover_id), corners(panel));
    controls::map(controls::track_map(layout, m), corners(track));
    controls::map_whole_image(corners(thumb));
    controls::map_whole_image(corners(drag_thumb));
    controls::map_whole_image(corners(volume_marker));
    controls::map(controls::title_bar_map(layout, m), corners(title_bar));
}

// Gives all six elements one tint, whose alpha render multiplies with that of each image. It
// changes only the vertices in memory, so it has to run before the buffers are updated.
void player_controls::update_colours()
{
    utility::scoped_lock hold(lock);
    const DWORD colour = controls::fade_colour(opacity);
    for (control_element* e : elements())
        for (strip_vertex& v : e->shape->vertices) v.diffuse = colour;
}
