// The player's real scene, with a journal of the device notices it gets:
// which, with which device, and on which thread.
#pragma once

#include "player/tolvik.h"
#include "render/player_scene.h"

#include <string>
#include <vector>

namespace render_test {

struct scene_notice {
    std::string what;
    IDirect3DDevice9* device;  // for "create"
    DWORD thread;
};

class recording_scene : public player_scene {
public:
    recording_scene(tolvik* player, player_window* window) : player_scene(player, window) {}

    HRESULT create_device_objects(IDirect3DDevice9* d) override
    {
        notices.push_back(scene_notice{"create", d, ::GetCurrentThreadId()});
        return player_scene::create_device_objects(d);
    }
    HRESULT restore_device_objects() override
    {
        notices.push_back(scene_notice{"restore", nullptr, ::GetCurrentThreadId()});
        return player_scene::restore_device_objects();
    }
    HRESULT invalidate_device_objects() override
    {
        notices.push_back(scene_notice{"invalidate", nullptr, ::GetCurrentThreadId()});
        return player_scene::invalidate_device_objects();
    }
    HRESULT delete_device_objects() override
    {
        notices.push_back(scene_notice{"delete", nullptr, ::GetCurrentThreadId()});
        return player_scene::delete_device_objects();
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const scene_notice& n : notices) result.push_back(n.what);
        return result;
    }

    std::vector<scene_notice> notices;
};

// Puts a recording scene (or one derived from it) in the player's place,
// attached to its window as start-up attaches the scene.
template <class scene_type = recording_scene>
scene_type* install_recording_scene(tolvik& player)
{
    if (player.scene) player.main_window.handlers.erase(player.scene.get());
    scene_type* scene = new scene_type(&player, &player.main_window);
    player.scene.reset(scene);
    player.main_window.attach(scene);
    return scene;
}

} // namespace render_test
