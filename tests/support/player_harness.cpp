#include "support/player_harness.h"

#include "render/player_scene.h"

#include <ole2.h>

#include <thread>

namespace test_support {

player_harness::player_harness(parts what) : ole(SUCCEEDED(::OleInitialize(nullptr)))
{
    core.reset(new tolvik);
    if (what == core_only) return;
    core->main_window.create_window();
    core->scene.reset(new player_scene(core.get(), &core->main_window));
    core->main_window.attach(core->scene.get());
    if (what == with_window) return;
    core->create_direct3d();
    core->create_device();
}

player_harness::~player_harness()
{
    if (core && core->main_window.get_handle() != nullptr) {
        // Destroying the window brings the player back to unloaded, as closing does.
        ::DestroyWindow(core->main_window.get_handle());
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
    core.reset();
    if (ole) ::OleUninitialize();
}

void player_harness::pump(std::chrono::milliseconds duration)
{
    auto deadline = std::chrono::steady_clock::now() + duration;
    do {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
}

bool player_harness::wait_for_state(player_state s, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (core->state != s) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pump(std::chrono::milliseconds(5));
    }
    return true;
}

bool player_harness::load(const std::wstring& path)
{
    core->add_file(path);
    core->post_event(player_event::load);
    return wait_for_state(player_state::stopped);
}

bool player_harness::move_into_a_failed_reload(const std::wstring& path)
{
    if (!load(path)) return false;
    core->add_file(path);
    core->send_event(player_event::play);
    if (core->state != player_state::playing) return false;
    core->destroy_device();
    core->send_event(player_event::next);
    return core->state == player_state::stopped && !core->media_control && !core->basic_audio;
}

} // namespace test_support
