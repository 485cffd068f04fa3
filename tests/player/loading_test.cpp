/*
 * Drives the player core through loads and unloads of small media files and checks what they leave
 * behind: the state, the DirectShow interfaces, the filters in the graph, the entry in the running
 * object table and the traced lines. A test puts a harness around a core, sends it events and
 * reads the core's fields once the call has returned. The helpers enumerate the graph or the table
 * themselves, so that the core's own account is checked against the system's. Failures are brought
 * about by a time limit of 0 or by cores that override a virtual method, and a later load then has
 * to work on the same core. A debug capture sees only what is traced during its life, so it is
 * made before the events whose lines are looked for.
 */
#include "player/tolvik.h"

#include "support/debug_capture.h"
#include "support/message_pump.h"
#include "support/player_harness.h"
#include "support/reference_count.h"
#include "support/test_media.h"

#include "render/private_messages.h"
#include "shell/shell_messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <sstream>

using test_support::basic_player_harness;
using test_support::debug_capture;
using test_support::find_line;
using test_support::media_path;
using test_support::player_harness;
using test_support::pump_until;
using test_support::reference_count;

namespace {

// Counts by enumeration, so filters that the graph added on its own while rendering are included.
// The pointer is cleared in each round to give a filter's reference back before the next one is
// fetched.
size_t filter_count(IFilterGraph2* graph)
{
    IEnumFiltersPtr filters;
    EXPECT_EQ(S_OK, graph->EnumFilters(&filters));
    size_t count = 0;
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK) ++count, filter = nullptr;
    return count;
}

// Whether the running object table holds an entry for this process's graph.
bool graph_registered()
{
    IRunningObjectTablePtr table;
    EXPECT_EQ(S_OK, ::GetRunningObjectTable(0, &table));
    IEnumMonikerPtr monikers;
    EXPECT_EQ(S_OK, table->EnumRunning(&monikers));
    IMonikerPtr moniker;
    IBindCtxPtr context;
    EXPECT_EQ(S_OK, ::CreateBindCtx(0, &context));
    std::wostringstream pid_text;
    // The id is matched in hex with the words around it. The line break closes the number: without
    // it, process 1a2 would also match an entry of process 1a2c.
    pid_text << L" pid " << std::hex << ::GetCurrentProcessId() << L"\n";
    const std::wstring pid = pid_text.str();
    bool found = false;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        LPOLESTR name = nullptr;
        if (SUCCEEDED(moniker->GetDisplayName(context, nullptr, &name))) {
            // The name is allocated by the moniker for the caller, so it is copied and then freed
            // with the COM allocator.
            std::wstring text(name);
            ::CoTaskMemFree(name);
            // Both parts are required: other processes may have graphs in the table, and this
            // process may have entries that are not graphs.
            if (text.find(L"FilterGraph ") != std::wstring::npos && text.find(pid) != std::wstring::npos) found = true;
        }
        moniker = nullptr;
    }
    return found;
}

TEST(loading, a_clip_that_renders_completely_leaves_no_result_line)
{
    player_harness harness;
    tolvik& p = harness.player();
    // Made after the harness, so the lines of building the player are not in it.
    debug_capture capture;
    ASSERT_TRUE(harness.load(media_path(L"clip_640x480_25.avi")));
    const std::vector<std::string> lines = capture.lines();
    const int load = find_line(lines, "unsigned __int64 __cdecl tolvik::do_load(void)");
    ASSERT_GE(load, 0);
    // Searched from the load's line on, so an earlier change of state cannot be taken for this
    // one. The loop below starts one line after the load's, which itself begins with one of the
    // unwanted prefixes; only a prefix at the very start of a line counts.
    const int loaded = find_line(lines, "new state: stopped", load);
    ASSERT_GT(loaded, load);
    // Other threads may trace in between, but no result of RenderFile does.
    for (int i = load + 1; i < loaded; ++i)
        for (const char* prefix : {"Success:", "Partial success:", "Failure:", "Unknown error:", "unsigned __int64"})
            EXPECT_NE(0u, lines[i].find(prefix)) << lines[i];
    EXPECT_TRUE(p.has_video);
    EXPECT_EQ(640, p.video_size.width);
    EXPECT_EQ(480, p.video_size.height);
    EXPECT_EQ(25, p.render_rate);
    EXPECT_TRUE(p.media_control != nullptr && p.media_seeking != nullptr && p.basic_audio != nullptr &&
                p.basic_video != nullptr && p.vmr != nullptr && p.presenter != nullptr);
    // The registration is looked up in the system's table; the last test expects it gone after an
    // unload.
    EXPECT_TRUE(graph_registered());
}

TEST(loading, the_render_rate_follows_the_frame_rate)
{
    // The clip of 100 frames a second is expected at 60, so the render rate does not follow the
    // frame rate all the way up.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"clip_640x480_25.avi", 25}, {L"clip_320x240_50.avi", 50}, {L"clip_320x240_100.avi", 60}};
    for (const auto& c : cases) {
        player_harness harness;
        ASSERT_TRUE(harness.load(media_path(c.first)));
        EXPECT_EQ(c.second, harness.player().render_rate);
        // The clip at 25 is 640 wide and the other two are 320: 320 * 2 for the first, 320 * 1 for
        // the others.
        EXPECT_EQ(320 * (c.second == 25 ? 2 : 1), harness.player().video_size.width);
    }
}

TEST(loading, an_audio_only_file_has_no_video)
{
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"audio_only.wav")));
    EXPECT_FALSE(p.has_video);
    // With no video there is no size or rate to take from the medium; 640 and 25 are what the
    // player has without one.
    EXPECT_EQ(640, p.video_size.width);
    EXPECT_EQ(25, p.render_rate);
}

// The audio renderers in a graph, and how many of them are connected.
std::pair<int, int> audio_renderers(IFilterGraph2* graph)
{
    IEnumFiltersPtr filters;
    EXPECT_EQ(S_OK, graph->EnumFilters(&filters));
    std::pair<int, int> found{0, 0};
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(S_OK, filter->GetClassID(&clsid));
        // Told by class id, not by name. Only DirectSound renderers count, so another kind of
        // audio renderer would read as none.
        if (clsid == CLSID_DSoundRender) {
            ++found.first;
            IEnumPinsPtr pins;
            EXPECT_EQ(S_OK, filter->EnumPins(&pins));
            IPinPtr pin, peer;
            while (pins->Next(1, &pin, nullptr) == S_OK) {
                // ConnectedTo fails on an open pin. The count goes up once for each connected pin,
                // which equals the renderers as long as each has a single input.
                if (SUCCEEDED(pin->ConnectedTo(&peer))) ++found.second, peer = nullptr;
                pin = nullptr;
            }
        }
        filter = nullptr;
    }
    return found;
}

TEST(loading, the_sound_goes_to_one_audio_renderer_and_a_silent_clip_has_none)
{
    const struct {
        const wchar_t* clip;
        int renderers;
    } cases[] = {{L"clip_640x480_25.avi", 1}, {L"audio_only.wav", 1}, {L"clip_320x240_50.avi", 0}};
    for (const auto& c : cases) {
        player_harness harness;
        ASSERT_TRUE(harness.load(media_path(c.clip)));
        const std::pair<int, int> found = audio_renderers(harness.player().graph);
        // The same number is expected twice: a renderer put into the graph but left unconnected
        // would raise the first count and not the second.
        EXPECT_EQ(c.renderers, found.first) << c.clip;
        EXPECT_EQ(c.renderers, found.second) << c.clip;
    }
}

TEST(loading, bad_input_ends_stopped_and_the_player_goes_on)
{
    // A null line means that only the outcome is checked, not what was traced. 80070002 is the
    // system's "file not found" as an HRESULT.
    struct {
        const wchar_t* name;
        const char* line;
    } cases[] = {
        {L"missing.avi", "Unknown error: 80070002"},
        {L"", nullptr},  // the media directory itself
        {L"not_media.avi", nullptr},
        {L"truncated.avi", nullptr},
        {L"empty.avi", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        debug_capture capture;
        player_harness harness;
        tolvik& p = harness.player();
        std::wstring path = media_path(c.name);
        // Drops the last character, so that the path names the directory without a closing
        // separator.
        if (!*c.name) path.pop_back();
        // A medium that cannot be rendered still brings the player to stopped, so the load is
        // expected to succeed even here.
        ASSERT_TRUE(harness.load(path));
        if (c.line) {
            EXPECT_TRUE(capture.contains_line(c.line));
        }
        // Whatever the failure, an unload and a good file afterwards work.
        p.send_event(player_event::unload);
        ASSERT_EQ(player_state::unloaded, static_cast<player_state>(p.state));
        // The bad entry has to go first, or the next load would not be of the good file alone.
        p.clear_playlist();
        ASSERT_TRUE(harness.load(media_path(L"clip_320x240_50.avi")));
        p.send_event(player_event::play);
        EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
    }
}

// Counts the video renderers by the name they bear in the graph. It tells a graph with one
// renderer from one in which an earlier attempt left its own behind.
size_t renderer_count(IFilterGraph2* graph)
{
    IEnumFiltersPtr filters;
    EXPECT_EQ(S_OK, graph->EnumFilters(&filters));
    size_t count = 0;
    IBaseFilterPtr filter;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        FILTER_INFO info = {};
        EXPECT_EQ(S_OK, filter->QueryFilterInfo(&info));
        // QueryFilterInfo adds a reference to the graph it reports; if it were not released here,
        // the graph would never be freed.
        if (info.pGraph != nullptr) info.pGraph->Release();
        if (std::wstring(info.achName) == L"Video Mixing Renderer 9") ++count;
        filter = nullptr;
    }
    return count;
}

TEST(loading, a_graph_still_building_after_its_time_is_given_up_for_a_new_one)
{
    player_harness harness;
    tolvik& p = harness.player();
    // Holding the first graph keeps its address from being used again, so the later comparison
    // with the new graph means something. It also lets its reference count be read at the end.
    const IFilterGraph2Ptr first = p.graph;
    // No RenderFile returns in no time: every graph tried is given up.
    p.render_file_time_limit = 0;
    debug_capture capture;
    ASSERT_TRUE(harness.load(media_path(L"clip_320x240_50.avi")));
    const std::vector<std::string> lines = capture.lines();
    const std::string given_up = "Warning: the graph was still being built after 0 ms; it is left, and a new graph is built";
    int last = -1;
    // Each search starts after the line found before, so every attempt must have left a warning of
    // its own; one line cannot serve for two.
    for (int attempt = 0; attempt < tolvik::render_file_attempts; ++attempt) {
        const int found = find_line(lines, given_up, last + 1);
        ASSERT_GT(found, last) << "attempt " << attempt + 1;
        last = found;
    }
    EXPECT_GT(find_line(lines, "Failure: A time-out has expired.", last), last);
    // No further warning follows: the number of attempts is exact, and the time-out is reported
    // once they are used up.
    EXPECT_EQ(-1, find_line(lines, given_up, last + 1));
    // The state alone does not show the failure, since the load ended as usual; this flag does.
    EXPECT_TRUE(p.load_failed);
    EXPECT_FALSE(p.has_video);
    ASSERT_TRUE(p.graph != nullptr);
    EXPECT_TRUE(p.graph != first);
    // Only the renderer of the last attempt is in the new graph.
    EXPECT_EQ(1u, renderer_count(p.graph));

    // The first graph's call returns in its own time and lets go of it.
    pump_until([&] { return reference_count(first) <= 1; }, std::chrono::seconds(5));
    // The one reference left is the test's own: the player and the abandoned call have both let
    // go, so nothing leaks. Messages were pumped meanwhile, for at most five seconds.
    EXPECT_EQ(1u, reference_count(first));

    // The new graph loads, plays, and its notifications reach the player.
    p.render_file_time_limit = 10000;
    p.send_event(player_event::unload);
    ASSERT_EQ(player_state::unloaded, static_cast<player_state>(p.state));
    p.clear_playlist();
    // Cleared so that the completion waited for below can come only from the new graph.
    capture.clear();
    ASSERT_TRUE(harness.load(media_path(L"clip_320x240_50.avi")));
    EXPECT_FALSE(p.load_failed);
    EXPECT_TRUE(p.has_video);
    p.send_event(player_event::play);
    EXPECT_TRUE(capture.wait_for_line("EC_COMPLETE"));
}

// A core whose first size report, made once the renderer and the medium are
// in the graph, fails with something other than a COM error.
class core_failing_once : public tolvik {
public:
    void set_video_size(int width, int height) override
    {
        // exchange makes it fail once: the first call finds true, leaves false and throws, and
        // later calls go on to the real method. Code that caught only _com_error would let
        // std::bad_alloc pass.
        if (fail.exchange(false)) throw std::bad_alloc();
        tolvik::set_video_size(width, height);
    }
    std::atomic<bool> fail{true};
};

TEST(loading, a_load_that_fails_with_any_exception_takes_apart_what_it_built)
{
    debug_capture capture;
    basic_player_harness<core_failing_once> harness;
    core_failing_once& p = harness.player();
    p.add_file(media_path(L"clip_640x480_25.avi"));

    // Sent directly, because this load is meant to end unloaded, not stopped.
    p.send_event(player_event::load);
    EXPECT_TRUE(capture.contains_line("std::bad_alloc"));
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(p.state)) << "the handler failed";
    // By the time of the failure the renderer and the medium were in the graph, so 0 shows that
    // they were taken out again.
    EXPECT_EQ(0u, filter_count(p.graph));
    EXPECT_FALSE(graph_registered());

    // The next load starts from an empty graph: one renderer, and it plays.
    p.send_event(player_event::load);
    // The clip is still in the playlist, so the same load is tried again without adding it.
    ASSERT_EQ(player_state::stopped, static_cast<player_state>(p.state));
    EXPECT_EQ(1u, renderer_count(p.graph));
    p.send_event(player_event::play);
    EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
}

// The graph manager's object with every interface but the event ones.
class graph_without_events : public IUnknown {
public:
    // The smart pointer takes a reference of its own, so the real graph lives at least as long as
    // this wrapper.
    explicit graph_without_events(IUnknown* graph) : inner(graph) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** result) override
    {
        if (result == nullptr) return E_POINTER;
        *result = nullptr;
        // The wrapper answers for IUnknown itself. Passed on, the query would give the inner
        // object, and the event interfaces could be reached from there.
        if (id == IID_IUnknown) {
            *result = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // Both ids are refused, because IMediaEventEx derives from IMediaEvent and either would
        // give access to the events.
        if (id == __uuidof(IMediaEventEx) || id == IID_IMediaEvent) return E_NOINTERFACE;
        // Other interfaces come straight from the inner object and are counted there, not in this
        // wrapper.
        return inner->QueryInterface(id, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = ::InterlockedDecrement(&references);
        // The count left is kept in a local, since no member may be read after the delete.
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

private:
    // Private, so the object can end only through Release and cannot be put on the stack.
    virtual ~graph_without_events() = default;
    IUnknownPtr inner;
    // Starts at 1 for whoever creates the object; that reference must be taken over, not added to.
    LONG references = 1;
};

// A core whose next graph manager, while `failing` is set, cannot be made
// or has no event interface.
class core_with_failing_graphs : public tolvik {
public:
    enum failure { none, not_made, no_events };
    IUnknownPtr make_graph_manager() override
    {
        // Thrown as a _com_error with code 8007000e, which the expected warning quotes.
        if (failing == not_made) _com_issue_error(E_OUTOFMEMORY);
        IUnknownPtr made = tolvik::make_graph_manager();
        // The false takes over the reference the object was created with. Adding another would
        // keep the wrapper, and the graph inside it, alive for good.
        if (failing == no_events) return IUnknownPtr(new graph_without_events(made), false);
        return made;
    }
    std::atomic<failure> failing{none};
};

TEST(loading, a_graph_replacement_that_fails_is_told_and_the_next_load_makes_a_graph)
{
    // The two codes tell the stages apart: 8007000e when the graph manager cannot be made,
    // 80004002 (no such interface) when it is made but lacks the event interface.
    const struct {
        const char* name;
        core_with_failing_graphs::failure how;
        const char* line;
    } cases[] = {
        {"not made", core_with_failing_graphs::not_made,
         "Warning: no new graph could be made (8007000e); the next load makes one"},
        {"no event interface", core_with_failing_graphs::no_events,
         "Warning: no new graph could be made (80004002); the next load makes one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debug_capture capture;
        basic_player_harness<core_with_failing_graphs> harness;
        core_with_failing_graphs& p = harness.player();
        p.add_file(media_path(L"clip_320x240_50.avi"));

        // The first RenderFile is given up, and the graph to replace its graph fails.
        p.render_file_time_limit = 0;
        // Set only once the harness is up, so the first graph is a whole one and the failure meets
        // its replacement.
        p.failing = c.how;
        p.send_event(player_event::load);
        EXPECT_EQ(player_state::stopped, static_cast<player_state>(p.state));
        EXPECT_TRUE(capture.contains_line(c.line));
        // In the second case a graph was made before its event interface was found missing; it
        // must be dropped as well, so that no half of a graph remains.
        EXPECT_TRUE(p.graph == nullptr && p.media_event == nullptr && p.media_control == nullptr);
        // Sent while there is no graph, so unloading has to cope with null interfaces.
        p.send_event(player_event::unload);
        EXPECT_EQ(player_state::unloaded, static_cast<player_state>(p.state));

        // The next load makes a graph, and its ending reaches the player.
        p.render_file_time_limit = 10000;
        p.failing = core_with_failing_graphs::none;
        capture.clear();
        p.send_event(player_event::load);
        ASSERT_EQ(player_state::stopped, static_cast<player_state>(p.state));
        EXPECT_FALSE(p.load_failed);
        ASSERT_TRUE(p.graph != nullptr);
        EXPECT_EQ(1u, renderer_count(p.graph));
        p.send_event(player_event::play);
        EXPECT_EQ(player_state::playing, static_cast<player_state>(p.state));
        // Playing alone would not show that the new graph's events arrive; the ending is posted
        // only after the graph has reported one.
        EXPECT_TRUE(capture.wait_for_line("posted ending (405)", std::chrono::seconds(15)));
    }
}

TEST(loading, media_of_the_command_line_wait_for_the_first_device)
{
    player_harness harness(player_harness::with_window);
    tolvik& p = harness.player();
    // Set before the device is asked for, as the window is to open these media only once it has
    // one.
    p.main_window.startup_media = {media_path(L"track_a.avi")};
    const HWND window = p.main_window.get_handle();
    // Without a Direct3D object the first device cannot be made.
    ::SendMessageW(window, msg_create_device, 0, 0);
    // Leaves time for a medium opened too early to show itself before the checks below.
    harness.pump(std::chrono::milliseconds(200));
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(p.state));
    EXPECT_TRUE(p.playlist.empty());
    // The render thread's next attempt makes one, and the medium opens and plays.
    p.create_direct3d();
    ::SendMessageW(window, msg_reset_device, 0, 0);
    ASSERT_TRUE(p.device != nullptr);
    // Waited for, not read at once: the opening may still be going on when the message has
    // returned.
    EXPECT_TRUE(harness.wait_for_state(player_state::playing));
    EXPECT_TRUE(p.media_control != nullptr);
}

TEST(unloading, leaves_an_empty_graph_the_default_rate_and_no_registration)
{
    player_harness harness;
    tolvik& p = harness.player();
    ASSERT_TRUE(harness.load(media_path(L"clip_320x240_50.avi")));
    // 50 here makes the 25 after the unload show a reset; a clip at 25 could not tell it from a
    // rate left as it was.
    ASSERT_EQ(50, p.render_rate);
    // More than the renderer alone is in the graph, so the count of 0 below covers the medium's
    // filters too.
    ASSERT_GT(filter_count(p.graph), 1u);
    p.send_event(player_event::unload);
    EXPECT_EQ(player_state::unloaded, static_cast<player_state>(p.state));
    EXPECT_EQ(0u, filter_count(p.graph));
    EXPECT_EQ(25, p.render_rate);
    EXPECT_FALSE(p.has_video);
    EXPECT_FALSE(graph_registered());
    // An interface still held would keep its filter alive after it had left the graph, so every
    // pointer must be null.
    EXPECT_TRUE(p.media_control == nullptr && p.media_seeking == nullptr && p.basic_audio == nullptr &&
                p.basic_video == nullptr && p.vmr == nullptr && p.presenter == nullptr && p.surface_allocator == nullptr);
}

} // namespace
