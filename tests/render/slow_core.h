// The player's core as the program runs it, whose graphs open their sources
// 5 s late and set a named event as each begins to open: for the test
// programs that run the whole player through a slow load.
#pragma once

#include "player/tolvik.h"
#include "render/slow_graph.h"
#include "utility/owned_handle.h"

#include <atomic>

class slow_core : public tolvik {
public:
    explicit slow_core(const wchar_t* entered_event_name)
        : render_file_entered(::OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, entered_event_name))
    {
        // The core made its graph before this override existed: the load makes a slow one.
        drop_graph();
    }
    IUnknownPtr make_graph_manager() override
    {
        const IUnknownPtr made = tolvik::make_graph_manager();
        return IUnknownPtr(
            static_cast<IFilterGraph2*>(new slow_graph(made, open_wait, render_file_entered, never_released)), false);
    }

protected:
    utility::owned_handle render_file_entered;

private:
    std::atomic<DWORD> open_wait{5000};
    utility::owned_handle never_released{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};
