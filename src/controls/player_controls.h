// The on-screen controls: the panel along the bottom edge (buttons, position
// bar, volume) and the title bar along the top (system menu, caption,
// window buttons), drawn over the video and faded in under the pointer.
#pragma once

#include "render/direct3d_object.h"
#include "render/strip.h"
#include "shell/message_handler.h"
#include "utility/com_ptr.h"
#include "utility/critical_section.h"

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

class player_controls : public message_handler, public direct3d_object {
public:
    player_controls(tolvik* player, message_handler* owner_window);
    virtual ~player_controls();
    player_controls(const player_controls&) = delete;
    player_controls& operator=(const player_controls&) = delete;

    bool wants_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    LRESULT message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

    HRESULT create_device_objects(IDirect3DDevice9* device) override;
    HRESULT restore_device_objects() override;
    HRESULT invalidate_device_objects() override;
    HRESULT delete_device_objects() override;

    void render();

    // Caption.
    void set_caption(const std::wstring& text);
    void compact_caption();
    void calculate_caption();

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
    POINT mouse_position;
    float opacity;
    int hover_id;
    float caption_scale;
    std::wstring caption_text;
    std::wstring display_text;
    ID3DXMeshPtr caption_mesh;
    D3DXMATRIX caption_transform;
    SIZE caption_size;
    float volume_level;
    float position_percent;
    bool dragging_position;
    int drag_offset;
    float drag_percent;
    bool dragging_volume;
    tolvik* player;
};
