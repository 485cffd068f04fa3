#include "controls/player_controls.h"

#include "utility/scoped_lock.h"

#include <d3dx9shape.h>

player_controls::player_controls(tolvik* core, message_handler* owner)
    : player_controls(owner, nullptr, std::unique_ptr<tolvik_link>(new tolvik_link(core)))
{
}

player_controls::player_controls(player_link* link, message_handler* owner)
    : player_controls(owner, link, nullptr)
{
}

player_controls::player_controls(message_handler* owner, player_link* link, std::unique_ptr<tolvik_link> own)
    : owner_window(owner), panel(8), track(8), thumb(4), drag_thumb(4), volume_marker(4), title_bar(8),
      white_info(), caption_info(), layout(controls::default_layout), mouse_position{-1, -1}, opacity(0.0f),
      hover_id(controls::no_control), caption_scale(caption_height), caption_text(default_caption), caption_attempted(false),
      caption_transform(), caption_size{0, 0}, volume_level(0.0f), position_percent(-1.0f), dragging_position(false), drag_offset(0),
      drag_percent(0.0f), dragging_volume(false), player(link != nullptr ? link : own.get()),
      core_link(std::move(own)), build_text(&D3DXCreateTextW)
{
    lock.set_rank(utility::lock_rank::controls);
    D3DXMatrixIdentity(&caption_transform);
    compact_caption();
}

// Members go in reverse order: the strings, the textures, the strips with
// their buffers, the device, the lock.
player_controls::~player_controls() = default;

std::array<control_element*, 6> player_controls::elements()
{
    return {&panel, &track, &thumb, &drag_thumb, &volume_marker, &title_bar};
}

controls::images player_controls::image_sizes() const
{
    const controls::images& art = controls::default_images;
    auto size_of = [](const control_element& e, const controls::image_size& fallback) {
        if (e.image_info.Width == 0 || e.image_info.Height == 0) return fallback;
        return controls::image_size{e.image_info.Width, e.image_info.Height};
    };
    return controls::scale_images({size_of(panel, art.panel), size_of(track, art.track), size_of(thumb, art.thumb),
                                   size_of(volume_marker, art.volume_marker), size_of(title_bar, art.title_bar)},
                                  scale);
}

void player_controls::set_scale(float display_scale)
{
    utility::scoped_lock hold(lock);
    if (display_scale == scale || !(display_scale > 0.0f)) return;
    scale = display_scale;
    layout = controls::scale_layout(controls::default_layout, scale);
    caption_scale = caption_height * scale;
    compact_caption();
}

controls::metrics player_controls::metrics_for(int width, int height) const
{
    return controls::measure(layout, image_sizes(), width, height, opacity);
}
