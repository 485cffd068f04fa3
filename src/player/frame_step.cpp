// Period while paused: the graph steps one frame forward and pauses again
// (IVideoFrameStep). A graph that cannot step (Wine's answers E_NOTIMPL to
// every call: docs/wine.md) leaves everything as it was and the notice says so.
#include "player/tolvik.h"

#include "player/player_notices.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"

void tolvik::step_frame()
{
    HRESULT result = S_OK;
    {
        // During a load, once it has ended (when the player is paused still).
        utility::scoped_try_lock hold(player_lock);
        if (!hold.locked) {
            after_load([this] { step_frame(); });
            return;
        }
        if (state != player_state::paused || !graph) return;
        IVideoFrameStepPtr stepping;
        result = graph.QueryInterface(__uuidof(IVideoFrameStep), &stepping);
        // S_FALSE: not this graph, not now.
        if (SUCCEEDED(result)) result = stepping->CanStep(0, nullptr);
        if (result == S_OK) result = stepping->Step(1, nullptr);
    }
    utility::dout << "frame step: 0x" << std::hex << static_cast<unsigned long>(result) << std::dec << std::endl;
    if (result != S_OK) show_notice(cannot_step_notice);
}
