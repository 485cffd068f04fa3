/*
 * Steers a player core from the test's own thread: events are posted or sent, and pumping messages
 * lets queued ones take effect before a state is checked. The destructor closes the window, so the
 * core must outlive the driver.
 */
#include "support/player_harness.h"

#include "support/message_pump.h"

namespace test_support {

player_driver::player_driver(tolvik& player, parts what) : driven(player)
{
    if (what != with_device) return;
    driven.create_direct3d();
    driven.create_device();
}

player_driver::~player_driver()
{
    // A core without a window, or one whose window is already closed, has nothing to destroy here.
    if (driven.main_window.get_handle() == nullptr) return;
    ::DestroyWindow(driven.main_window.get_handle());
    handle_waiting_messages();
}

void player_driver::pump(std::chrono::milliseconds duration) { pump_for(duration); }

bool player_driver::next_frame(std::chrono::milliseconds timeout)
{
    ::ResetEvent(driven.render_event);
    return pump_until_signalled(driven.render_event, timeout);
}

bool player_driver::wait_for_state(player_state s, std::chrono::milliseconds timeout)
{
    return pump_until([&] { return driven.state == s; }, timeout);
}

bool player_driver::load(const std::wstring& path)
{
    driven.add_file(path);
    driven.post_event(player_event::load);
    return wait_for_state(player_state::stopped);
}

bool player_driver::move_into_a_failed_reload(const std::wstring& path)
{
    if (!load(path)) return false;
    driven.add_file(path);
    // Sent rather than posted, so the state can be checked on the next line without pumping.
    driven.send_event(player_event::play);
    if (driven.state != player_state::playing) return false;
    driven.destroy_device();
    driven.send_event(player_event::next);
    return driven.state == player_state::stopped && !driven.media_control && !driven.basic_audio;
}

} // namespace test_support
