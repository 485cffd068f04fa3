#include "player/tolvik.h"

#include "controls/player_controls.h"
#include "player/seek_position.h"
#include "render/player_scene.h"
#include "render/render_pacing.h"
#include "utility/call_within.h"
#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const char* const destroy_graph_signature = "void __cdecl tolvik::destroy_graph(void)";

// Asynchronous, so the message thread never waits for the window's thread,
// which may be blocked in send_event waiting for this very handler. Without
// activation: a clip that starts or ends while a dialogue of the window is
// open must not take the keyboard from it (Wine hands it to the disabled
// owner, and the dialogue can then neither be typed into nor closed).
const UINT topmost_flags = SWP_ASYNCWINDOWPOS | SWP_NOSENDCHANGING | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// Through the smart pointer, so that a graph that was never built raises
// E_POINTER instead of being called through null.
OAFilterState graph_state(const IMediaControlPtr& control)
{
    OAFilterState current = State_Stopped;
    control->GetState(0, &current);
    return current;
}

} // namespace

std::uint64_t tolvik::do_play()
{
    utility::scoped_lock hold(player_lock);
    utility::com_check(media_control->Run());
    // Only a graph that runs keeps the window on top; a failed play stays stopped behind others.
    ::SetWindowPos(main_window.get_handle(), HWND_TOPMOST, 0, 0, 0, 0, topmost_flags);
    return 0;
}

std::uint64_t tolvik::do_resume()
{
    utility::scoped_lock hold(player_lock);
    utility::com_check(media_control->Run());
    return 0;
}

std::uint64_t tolvik::do_pause()
{
    utility::dout << "unsigned __int64 __cdecl tolvik::do_pause(void)" << std::endl;
    utility::scoped_lock hold(player_lock);
    // GetState reports the state being entered, so one Pause normally suffices.
    while (graph_state(media_control) != State_Paused) utility::com_check(media_control->Pause());
    return 0;
}

std::uint64_t tolvik::do_stop()
{
    utility::dout << "unsigned __int64 __cdecl tolvik::do_stop(void)" << std::endl;
    utility::scoped_lock hold(player_lock);
    stop_graph();
    ::SetWindowPos(main_window.get_handle(), HWND_NOTOPMOST, 0, 0, 0, 0, topmost_flags);
    return 0;
}

void tolvik::stop_graph()
{
    // After a load that failed early there is no graph to stop, and the
    // playlist moves must still be able to go on to another entry.
    while (media_control && graph_state(media_control) != State_Stopped) {
        // Wine's parser can leave a stream waiting for good on a damaged
        // file, and its Stop then waits for that stream: a Stop that has
        // not returned in time leaves its graph to its thread (nothing may
        // call that graph again), and the player goes on with a new one.
        const IMediaControlPtr control = media_control;
        const std::optional<HRESULT> stopped =
            utility::call_within([control] { return control->Stop(); }, stop_time_limit);
        if (!stopped) {
            utility::dout << "Warning: the graph was still stopping after " << std::dec << stop_time_limit
                          << " ms; it is left, and a new graph is built" << std::endl;
            replace_graph();
            break;
        }
        utility::com_check(*stopped);
    }
}

tolvik::medium_place tolvik::take_medium_out()
{
    utility::scoped_lock hold(player_lock);
    medium_place place{graph_state(media_control), 0};
    media_seeking->GetCurrentPosition(&place.position);
    stop_graph();
    destroy_graph();
    return place;
}

std::uint64_t tolvik::do_unload()
{
    utility::scoped_lock hold(player_lock);
    // A load that failed early leaves no seeking interface; unloading must
    // still succeed, or no other medium could ever be loaded.
    if (media_seeking) {
        LONGLONG start = 0;
        media_seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
    destroy_graph();
    main_window.forget_loading_name();
    if (scene) {
        utility::scoped_lock hold_scene(scene->lock);
        scene->controls->set_caption(std::wstring());
    }
    return 0;
}

std::uint64_t tolvik::do_rwnd()
{
    utility::scoped_lock hold(player_lock);
    return 0;
}

std::uint64_t tolvik::do_ffwd()
{
    utility::scoped_lock hold(player_lock);
    return 0;
}

void tolvik::destroy_graph()
{
    utility::scoped_lock hold(player_lock);
    IRunningObjectTablePtr table;
    utility::com_check(::GetRunningObjectTable(0, &table));
    table->Revoke(rot_cookie);
    table = nullptr;

    // Removing a filter invalidates the enumerator: a fresh one after each
    // removal. A filter that refuses to leave (or is still there after a
    // removal that succeeded) is traced once and passed over from then on,
    // so that it cannot keep the loop, and the player lock, for ever.
    std::vector<IBaseFilter*> refused;  // compared only: each is still in the graph
    IBaseFilter* last_removed = nullptr;  // compared only, never called
    // No graph after a replacement that failed: nothing to empty.
    for (bool removed_one = graph != nullptr; removed_one;) {
        removed_one = false;
        IEnumFiltersPtr filters;
        utility::com_check(graph->EnumFilters(&filters));
        IBaseFilterPtr filter;
        while (filters->Next(1, &filter, nullptr) == S_OK) {
            if (std::find(refused.begin(), refused.end(), filter.GetInterfacePtr()) != refused.end()) continue;
            const HRESULT removed = filter.GetInterfacePtr() == last_removed ? E_FAIL : graph->RemoveFilter(filter);
            if (FAILED(removed)) {
                utility::trace_com_error(utility::dout, destroy_graph_signature, removed);
                refused.push_back(filter);
                continue;  // nothing changed: the enumerator still holds
            }
            last_removed = filter;
            removed_one = true;
            break;
        }
    }
    release_graph_interfaces();
    {
        utility::scoped_lock hold_sizes(size_lock);
        render_rate = 25;
    }
    arm_render_timer(render_timer, render_rate, false);
}

void tolvik::release_graph_interfaces()
{
    utility::scoped_lock hold(player_lock);
    surface_allocator = nullptr;
    presenter = nullptr;
    media_control = nullptr;
    media_seeking = nullptr;
    vmr = nullptr;
    basic_audio = nullptr;
    basic_video = nullptr;
    has_video = false;
}

void tolvik::seek_percent(float percent)
{
    if (state == player_state::unloaded) return;
    // During a load the bar's seek waits for the medium it loads.
    utility::scoped_try_lock hold(player_lock);
    if (!hold.locked) {
        after_load([this, percent] { seek_percent(percent); });
        return;
    }
    // An unload may have finished between the test above and the lock.
    if (state == player_state::unloaded || !media_seeking) return;
    LONGLONG stop_position = 0;
    media_seeking->GetStopPosition(&stop_position);
    // The keys' seek, which Wine needs done its own way (key_seeking.cpp).
    seek_graph(seek_position(stop_position, percent));
}
