#include "player/tolvik.h"

#include "controls/player_controls.h"
#include "player/filter_pins.h"
#include "player/media_format.h"
#include "player/render_file_result.h"
#include "player/video_connection.h"
#include "render/player_scene.h"
#include "shell/command_line.h"
#include "utility/call_within.h"
#include "utility/com_error.h"
#include "utility/debug_stream.h"
#include "utility/scoped_lock.h"
#include "utility/thread_start.h"

#include <iomanip>
#include <optional>
#include <sstream>

namespace {

const char* const do_load_signature = "unsigned __int64 __cdecl tolvik::do_load(void)";
const char* const put_medium_back_signature = "void __cdecl tolvik::put_medium_back(const struct tolvik::medium_place &)";

// Whether any pin of the filter is connected.
bool has_connection(IBaseFilter* filter)
{
    bool connected = false;
    for_each_connection(filter, [&connected](const AM_MEDIA_TYPE&) { return connected = true; });
    return connected;
}

// The default audio renderer, added before RenderFile: the graph tries the
// filters it holds before any the device enumerator lists. Wine's enumerator
// empties and refills its audio renderer category on every enumeration, so a
// graph built meanwhile in another process of the prefix finds none there
// and renders no audio. Null when there is no audio output to render to.
IBaseFilterPtr add_audio_renderer(IFilterGraph2* graph)
{
    IBaseFilterPtr renderer;
    if (FAILED(::CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&renderer))))
        return nullptr;
    utility::com_check(graph->AddFilter(renderer, L"Default DirectSound Device"));
    return renderer;
}

} // namespace

std::uint64_t tolvik::do_load()
{
    utility::dout << do_load_signature << std::endl;
    utility::scoped_lock hold(player_lock);
    // Loading is only queued after add_file; with no entry there is nothing to build.
    if (playlist_position == playlist.end()) return 0;
    load_failed = false;
    frame_presented = false;
    try {
        if (scene) {
            utility::scoped_lock hold_scene(scene->lock);
            scene->controls->set_caption(*playlist_position);
        }
        main_window.note_loading(*playlist_position);
        // None after a replacement that failed.
        if (!graph) make_graph();
        build_graph();
    } catch (const _com_error& error) {
        load_failed = true;
        utility::trace_com_error(do_load_signature, error);
    } catch (...) {
        // Not a failure of the medium: the handler fails and the state stays
        // unloaded, so no unload would remove what was built. Take it apart
        // here, or the next load adds a second renderer beside the first.
        load_failed = true;
        try {
            destroy_graph();
            if (scene) {
                utility::scoped_lock hold_scene(scene->lock);
                scene->controls->set_caption(std::wstring());
            }
        } catch (const _com_error& error) {
            utility::trace_com_error(do_load_signature, error);
        }
        throw;
    }
    find_subtitles();
    return 0;
}

void tolvik::put_medium_back(const medium_place& place)
{
    utility::dout << put_medium_back_signature << std::endl;
    utility::scoped_lock hold(player_lock);
    try {
        // None after a Stop that was given up and a replacement that failed.
        if (!graph) make_graph();
        build_graph();
        LONGLONG position = place.position;
        utility::com_check(media_seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                                       AM_SEEKING_NoPositioning));
        if (place.state == State_Running)
            utility::com_check(media_control->Run());
        else if (place.state == State_Paused)
            utility::com_check(media_control->Pause());
    } catch (const _com_error& error) {
        // As after a load that failed: the state stays, and the unload
        // takes apart whatever was built.
        load_failed = true;
        utility::trace_com_error(put_medium_back_signature, error);
    }
}

IUnknownPtr tolvik::make_graph_manager()
{
    IUnknownPtr manager;
    utility::com_check(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IUnknown,
                                          reinterpret_cast<void**>(&manager)));
    utility::com_check(::OleRun(manager));
    return manager;
}

void tolvik::create_graph()
{
    utility::scoped_lock hold(player_lock);
    // All or nothing: a graph without its event interface or handle would
    // never report an ending.
    const IUnknownPtr manager = make_graph_manager();
    IFilterGraph2Ptr created;
    utility::com_check(manager->QueryInterface(__uuidof(IFilterGraph2), reinterpret_cast<void**>(&created)));
    IMediaEventExPtr events;
    utility::com_check(manager->QueryInterface(__uuidof(IMediaEventEx), reinterpret_cast<void**>(&events)));
    OAEVENT graph_event = 0;
    utility::com_check(events->GetEventHandle(&graph_event));
    // The last step that can fail: nothing after it raises.
    HANDLE duplicate = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(graph_event), ::GetCurrentProcess(),
                           &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
        utility::com_check(HRESULT_FROM_WIN32(::GetLastError()));
    media_event_handle = duplicate;
    graph = created;
    media_event = events;
}

void tolvik::make_graph()
{
    utility::scoped_lock hold(player_lock);
    create_graph();
    ::ResetEvent(media_event_stop);
    media_event_thread = utility::start_thread(this, &tolvik::media_event_thread_proc, nullptr, "Media Event thread");
}

void tolvik::drop_graph()
{
    utility::scoped_lock hold(player_lock);
    media_event_thread.join();
    release_graph_interfaces();
    media_event = nullptr;
    graph = nullptr;
    media_event_handle = nullptr;
}

void tolvik::replace_graph()
{
    // The graph's RenderFile still runs on a thread that holds a reference
    // of its own and the graph's lock, maybe for good: nothing may call the
    // graph again. Every other reference into it goes, and the media event
    // thread moves to a new graph's handle.
    utility::scoped_lock hold(player_lock);
    drop_graph();
    try {
        make_graph();
    } catch (const _com_error& error) {
        // Nothing half made stays: the next load makes a graph again.
        drop_graph();
        utility::dout << "Warning: no new graph could be made (" << std::hex << error.Error() << std::dec
                      << "); the next load makes one" << std::endl;
        throw;
    }
}

void tolvik::add_video_renderer()
{
    vmr = nullptr;
    utility::com_check(::CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                          reinterpret_cast<void**>(&vmr)));
    IVMRFilterConfig9Ptr config;
    utility::com_check(vmr->QueryInterface(__uuidof(IVMRFilterConfig9), reinterpret_cast<void**>(&config)));
    utility::com_check(config->SetRenderingMode(VMR9Mode_Renderless));
    create_presenter(vmr, main_window.get_handle());
    utility::com_check(config->SetNumberOfStreams(1));

    IVMRMixerControl9Ptr mixer;
    utility::com_check(vmr->QueryInterface(__uuidof(IVMRMixerControl9), reinterpret_cast<void**>(&mixer)));
    DWORD prefs = 0;
    utility::com_check(mixer->GetMixingPrefs(&prefs));
    prefs = (prefs & 0xFF002FFF) | MixerPref9_RenderTargetYUV;
    utility::com_check(mixer->SetMixingPrefs(prefs));

    utility::com_check(graph->AddFilter(vmr, L"Video Mixing Renderer 9"));
}

void tolvik::build_graph()
{
    // Wine's GStreamer parser now and then waits for good inside RenderFile
    // on an unplayable file, for a state change that neither completes nor
    // fails: a call that has not returned in time leaves its graph to its
    // thread, and the file is opened once more in a new graph.
    _bstr_t name(playlist_position->c_str());
    const DWORD limit = command_line::is_url(*playlist_position) ? 6 * render_file_time_limit : render_file_time_limit;
    std::optional<HRESULT> returned;
    IBaseFilterPtr audio_renderer;
    for (int attempt = 0; attempt < render_file_attempts; ++attempt) {
        add_video_renderer();
        audio_renderer = add_audio_renderer(graph);
        const IFilterGraph2Ptr building = graph;
        returned = utility::call_within([building, name] { return building->RenderFile(name, nullptr); }, limit);
        if (returned) break;
        utility::dout << "Warning: the graph was still being built after " << std::dec << limit
                      << " ms; it is left, and a new graph is built" << std::endl;
        replace_graph();
    }
    // Every call given up: the new graph holds the renderer, as after any failed render.
    if (!returned) add_video_renderer();
    // A medium without audio leaves the graph as RenderFile alone would.
    if (returned && audio_renderer && !has_connection(audio_renderer))
        utility::com_check(graph->RemoveFilter(audio_renderer));
    audio_renderer = nullptr;
    // The graph keeps the clock it chose for the medium before (under Wine
    // even a clock of its own, made when nothing in it had one), and gives
    // it to no filter added since: they would run without one, every sample
    // shown as it comes. It chooses again among this medium's filters.
    if (returned) utility::com_check(graph->SetDefaultSyncSource());
    const HRESULT rendered = returned.value_or(VFW_E_TIMEOUT);
    load_failed = FAILED(rendered);
    if (trace_render_file_result(utility::dout, rendered)) utility::com_check(rendered);
    connect_video_with_packed_rows(graph, vmr);

    IUnknownPtr graph_unknown;
    utility::com_check(graph->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&graph_unknown)));
    register_graph(graph_unknown);

    utility::com_check(graph->QueryInterface(__uuidof(IMediaControl), reinterpret_cast<void**>(&media_control)));
    utility::com_check(graph->QueryInterface(__uuidof(IMediaSeeking), reinterpret_cast<void**>(&media_seeking)));
    utility::com_check(graph->QueryInterface(__uuidof(IBasicAudio), reinterpret_cast<void**>(&basic_audio)));
    // Each graph starts at full volume: the level chosen before goes on.
    apply_volume();
    utility::com_check(graph->QueryInterface(__uuidof(IBasicVideo2), reinterpret_cast<void**>(&basic_video)));

    for_each_connection(vmr, [this](const AM_MEDIA_TYPE& type) {
        if (type.formattype != FORMAT_None && type.formattype != GUID_NULL) has_video = true;
        return false;
    });

    if (has_video) {
        const dimensions size = detect_video_size();
        set_video_size(size.width, size.height);
    }

    IFilterGraphPtr filter_graph;
    utility::com_check(graph->QueryInterface(__uuidof(IFilterGraph), reinterpret_cast<void**>(&filter_graph)));
    const std::int32_t rate = render_rate_for_frame_time(find_frame_time(filter_graph));
    utility::scoped_lock hold_sizes(size_lock);
    render_rate = rate;
}

void tolvik::register_graph(IUnknown* graph_unknown)
{
    IRunningObjectTablePtr table;
    utility::com_check(::GetRunningObjectTable(0, &table));
    std::wostringstream item;
    item << L"FilterGraph " << std::uppercase << std::hex << std::setfill(L'0') << std::setw(16)
         << reinterpret_cast<std::uintptr_t>(graph_unknown) << L" pid " << std::nouppercase << std::setw(0)
         << ::GetCurrentProcessId() << std::endl;
    IMonikerPtr moniker;
    utility::com_check(::CreateItemMoniker(L"!", item.str().c_str(), &moniker));
    utility::com_check(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, graph_unknown, moniker, &rot_cookie));
}

dimensions tolvik::detect_video_size()
{
    dimensions found{0, 0};
    for_each_connection(vmr, [&found](const AM_MEDIA_TYPE& type) {
        if (type.majortype != MEDIATYPE_Video) return false;
        const dimensions size = video_size_from_format(type);
        if (size.width == 0 || size.height == 0) return false;
        found = size;
        return true;
    });
    if (found.width != 0 && found.height != 0) return found;
    utility::dout << "Warning: no size detected" << std::endl;
    return video_size;
}

std::int64_t tolvik::find_frame_time(IFilterGraph* filter_graph)
{
    IEnumFiltersPtr filters;
    utility::com_check(filter_graph->EnumFilters(&filters));
    IBaseFilterPtr filter;
    std::int64_t frame_time = 0;
    while (frame_time == 0 && filters->Next(1, &filter, nullptr) == S_OK) {
        for_each_connection(filter, [&frame_time](const AM_MEDIA_TYPE& type) {
            frame_time = frame_time_from_format(type);
            return frame_time != 0;
        });
        filter = nullptr;
    }
    return frame_time;
}
