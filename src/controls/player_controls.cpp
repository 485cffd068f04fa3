// Placeholder until the on-screen controls are built: keeps the device,
// the caption texts and the values the frame writes, draws nothing and
// claims no message.
#include "controls/player_controls.h"

#include "utility/scoped_lock.h"

namespace {

const wchar_t* const default_caption = L"<(@) tolvik (@)>";

} // namespace

player_controls::player_controls(tolvik* p, message_handler* owner)
    : owner_window(owner), panel(8), track(8), thumb(4), drag_thumb(4), volume_marker(4), title_bar(8),
      white_info(), caption_info(), mouse_position{-1, -1}, opacity(0.0f), hover_id(0), caption_scale(14.0f),
      caption_text(default_caption), caption_transform(), caption_size{0, 0}, volume_level(0.0f),
      position_percent(-1.0f), dragging_position(false), drag_offset(0), drag_percent(0.0f), dragging_volume(false),
      player(p)
{
    compact_caption();
}

player_controls::~player_controls() = default;

bool player_controls::wants_message(HWND, UINT, WPARAM, LPARAM) { return false; }

LRESULT player_controls::message_proc(HWND, UINT, WPARAM, LPARAM) { return 0; }

HRESULT player_controls::create_device_objects(IDirect3DDevice9* d)
{
    device = d;
    return S_OK;
}

HRESULT player_controls::restore_device_objects() { return S_OK; }

HRESULT player_controls::invalidate_device_objects() { return S_OK; }

HRESULT player_controls::delete_device_objects()
{
    device = nullptr;
    return S_OK;
}

void player_controls::render() {}

void player_controls::set_caption(const std::wstring& text)
{
    utility::scoped_lock hold(lock);
    if (text == caption_text) return;
    caption_text = text.empty() ? std::wstring(default_caption) : text;
    compact_caption();
}

void player_controls::compact_caption()
{
    utility::scoped_lock hold(lock);
    display_text = caption_text;
    caption_mesh = nullptr;
}

void player_controls::calculate_caption() {}
