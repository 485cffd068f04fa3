// A thousand short clips opened, played to their first frame, stopped and
// closed, a hundred of them with the device replaced while they play. What
// the process holds afterwards must be what it held after the first hundred,
// and every COM object the player made must be gone when it lets it go.
#include "process_counters.h"

#include "player/tolvik.h"
#include "render/private_messages.h"
#include "utility/com_ptr.h"

#include "support/d3d_device.h"
#include "support/message_pump.h"
#include "support/player_harness.h"
#include "support/reference_count.h"
#include "support/test_media.h"

#include <ole2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>
#include <memory>
#include <string>

using leak_test::process_counters;
using leak_test::read_process_counters;
using test_support::media_path;
using test_support::player_harness;
using test_support::reference_count;

namespace {

// First use loads DLLs and fills caches: the start is measured after this.
const int warm_up_cycles = 5;
const int cycles = 1000;
const int replacement_every = 10;
const int early_point = 100;
const int late_cycles = cycles - early_point;

// What the render thread asks of the window's thread, handled at once.
void request(tolvik& p, UINT message)
{
    ::PostMessageW(p.main_window.get_handle(), message, 0, 0);
    test_support::handle_waiting_messages();
}

// The presenter sets the frame event after it has copied a frame.
bool wait_for_frame(tolvik& p, std::chrono::milliseconds timeout)
{
    return test_support::pump_until_signalled(p.render_event, timeout);
}

// A count of cycles in which something was wrong, and the first of them.
struct tally {
    int count = 0;
    int first = 0;
    unsigned long first_value = 0;
    void note(int cycle, unsigned long value)
    {
        if (count++ == 0) {
            first = cycle;
            first_value = value;
        }
    }
};

std::ostream& operator<<(std::ostream& out, const tally& t)
{
    if (t.count == 0) return out << "none";
    return out << t.count << " cycles, the first " << t.first << " (" << t.first_value << ")";
}

// Counts the graphs the player renders, by the line its trace gives at the
// start of every load and of every reload around a device replacement (under
// Wine the medium is taken out of the graph and rendered again there), read
// from the debugger output as it is raised (no allocation: the C++ heap is
// measured). Besides the test's own loads, an ending loads the next entry
// (here the same clip) without being asked: a clip that ends before the test
// stops it is rendered twice in its cycle.
class load_counter {
public:
    load_counter() : handler(::AddVectoredExceptionHandler(1, &on_exception)) {}
    ~load_counter() { ::RemoveVectoredExceptionHandler(handler); }
    load_counter(const load_counter&) = delete;
    load_counter& operator=(const load_counter&) = delete;
    long long count() const { return loads; }

private:
    static bool is_line(const EXCEPTION_RECORD* record, const char* line)
    {
        const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        const std::size_t length = std::strlen(line);
        return record->ExceptionInformation[0] > length && std::strncmp(text, line, length) == 0 &&
               (text[length] == '\n' || text[length] == '\r' || text[length] == '\0');
    }
    static LONG CALLBACK on_exception(EXCEPTION_POINTERS* pointers)
    {
        const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
        // The player's trace is narrow: one OutputDebugStringA call per line.
        if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        if (is_line(record, "unsigned __int64 __cdecl tolvik::do_load(void)") ||
            is_line(record, "void __cdecl tolvik::put_medium_back(const struct tolvik::medium_place &)"))
            ++loads;
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static std::atomic<long long> loads;
    void* handler;
};

std::atomic<long long> load_counter::loads(0);

// Ends the process with the step it was at when no step has begun for a
// minute: a deadlock in the platform would otherwise hold the test until
// its time-out and leave no word of where it stood. (The fault report of
// the randomized tests cannot serve: Wine's own code takes and handles
// access violations while loading.)
class watchdog {
public:
    watchdog() : thread([this] { watch(); }) {}
    ~watchdog()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        woken.notify_all();
        thread.join();
    }
    void step(const char* what, int cycle)
    {
        std::lock_guard<std::mutex> hold(lock);
        std::snprintf(current, sizeof current, "cycle %d: %s", cycle, what);
        ++progress;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            const unsigned long seen = progress;
            if (woken.wait_for(hold, std::chrono::minutes(1), [&] { return stopping || progress != seen; })) {
                if (stopping) return;
                continue;
            }
            std::fprintf(stderr, "HANG: no progress for a minute at %s\n", current);
            std::fflush(stderr);
            ::TerminateProcess(::GetCurrentProcess(), 3);
        }
    }

    std::mutex lock;
    std::condition_variable woken;
    bool stopping = false;
    unsigned long progress = 0;
    char current[128] = "start";
    std::thread thread;
};

class leak_run {
public:
    leak_run()
        : ole(SUCCEEDED(::OleInitialize(nullptr))), harness(new player_harness),
          clips{media_path(L"short_a.avi"), media_path(L"short_b.avi"), media_path(L"short_c.avi")}
    {
        // The message loop makes this event; the harness runs none. The core owns it.
        p().render_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    ~leak_run()
    {
        harness.reset();
        if (ole) ::OleUninitialize();
    }

    tolvik& p() { return harness->player(); }

    // Load, play to the first presented frame and draw it, replace the
    // device if asked (and draw once on the new one), stop, unload.
    void cycle(int number, bool replace)
    {
        tolvik& player = p();
        report.step("load", number);
        player.add_file(clips[(number + 3 * warm_up_cycles) % 3]);
        player.send_event(player_event::load);
        ASSERT_EQ(player_state::stopped, static_cast<player_state>(player.state)) << "cycle " << number;
        ASSERT_TRUE(player.has_video) << "cycle " << number;

        report.step("play", number);
        ::ResetEvent(player.render_event);
        player.send_event(player_event::play);
        ASSERT_EQ(player_state::playing, static_cast<player_state>(player.state)) << "cycle " << number;
        if (wait_for_frame(player, std::chrono::seconds(5))) ++frames;
        else missed_frames.note(number, 0);
        request(player, msg_check_device);
        request(player, msg_render);

        if (replace) {
            report.step("device replacement", number);
            // A state the player never sets marks the old device (a new one
            // may take its address).
            const DWORD marker = 0x00123456;
            player.device->SetRenderState(D3DRS_FOGCOLOR, marker);
            const ULONG direct3d_before = reference_count(player.direct3d);
            ::ResetEvent(player.render_event);
            request(player, msg_reset_device);
            DWORD fog_colour = marker;
            if (!player.device || FAILED(player.device->GetRenderState(D3DRS_FOGCOLOR, &fog_colour)) ||
                fog_colour == marker)
                kept_devices.note(number, 0);
            // Every device holds its Direct3D object: the replaced one is
            // gone by now, before anything could release it on another
            // thread or beside the new device.
            EXPECT_EQ(direct3d_before, reference_count(player.direct3d))
                << "cycle " << number << ": the replaced device lives on";
            // The clip goes on, on the new device: Windows' renderer takes
            // it over, and under Wine the player loads the clip again.
            const bool frame = wait_for_frame(player, std::chrono::seconds(5));
            EXPECT_TRUE(frame) << "cycle " << number << ": no frame after the replacement";
            if (frame) ++frames_after_replacement;
            request(player, msg_render);
            ++replacements;
        }

        report.step("stop", number);
        player.send_event(player_event::stop);
        ASSERT_EQ(player_state::stopped, static_cast<player_state>(player.state)) << "cycle " << number;

        // Held across the unload, as Wine's conformance tests do: the last
        // Release must then report 0. The renderer holds the presenter
        // until it goes, so it is let go first.
        report.step("unload", number);
        IUnknown* presenter = player.surface_allocator;
        IUnknown* renderer = player.vmr;
        presenter->AddRef();
        renderer->AddRef();
        player.send_event(player_event::unload);
        ASSERT_EQ(player_state::unloaded, static_cast<player_state>(player.state)) << "cycle " << number;
        if (const ULONG left = renderer->Release()) renderers_left.note(number, left);
        if (const ULONG left = presenter->Release()) presenters_left.note(number, left);
        player.clear_playlist();
        // The render thread's next tick: the scene lets go of the last
        // frame's texture, which it holds until it draws again, and the
        // splash is drawn (made once per device and size).
        request(player, msg_check_device);
        request(player, msg_render);

        // Every device holds its Direct3D object, and every resource its
        // device: a replaced device that lives on, or a texture or buffer
        // made again and not let go, shows here.
        if (!references_taken) return;
        if (const ULONG n = reference_count(player.graph); n != graph_references) graph_changed.note(number, n);
        if (const ULONG n = reference_count(player.direct3d); n != direct3d_references) direct3d_changed.note(number, n);
        if (const ULONG n = reference_count(player.device); n != device_references) device_changed.note(number, n);
    }

    // What the player holds of the graph and the Direct3D objects while
    // nothing is loaded; every later unload must come back to it.
    void take_references()
    {
        graph_references = reference_count(p().graph);
        direct3d_references = reference_count(p().direct3d);
        device_references = reference_count(p().device);
        references_taken = true;
    }

    // Shuts the player down holding the graph, the device and the Direct3D
    // object, and gives back what their last Release returned.
    void shut_down(ULONG& graph_left, ULONG& device_left, ULONG& direct3d_left)
    {
        report.step("shutdown", 0);
        IUnknown* graph = p().graph;
        IUnknown* device = p().device;
        IUnknown* direct3d = p().direct3d;
        graph->AddRef();
        device->AddRef();
        direct3d->AddRef();
        harness.reset();
        graph_left = graph->Release();
        device_left = device->Release();
        direct3d_left = direct3d->Release();
    }

    watchdog report;
    load_counter loads;
    bool ole;
    std::unique_ptr<player_harness> harness;
    std::wstring clips[3];

    int frames = 0;
    int frames_after_replacement = 0;
    int replacements = 0;
    tally missed_frames, kept_devices, presenters_left, renderers_left, graph_changed, direct3d_changed, device_changed;
    bool references_taken = false;
    ULONG graph_references = 0, direct3d_references = 0, device_references = 0;
};

// What the platform leaves behind, on its own, for what one cycle makes it
// do: measured in this process before the player starts, so that the run's
// bounds hold on Windows (where both figures are 0) and under Wine alike.
struct platform_leftovers {
    // Registry keys left open by a bare graph that renders the clip into a
    // VMR-9 and is released (the player opens no registry keys itself; its
    // graph leaves as many for every file it renders).
    double keys_per_graph = 0;
    // Window DCs and regions kept for a thread that drew on a device once
    // and ended (every load starts a new streaming thread that draws).
    double window_dcs_per_thread = 0;
};

long long left_out(const leak_test::counter& c) { return c.total - c.bounded; }

void render_bare_graph(const std::wstring& clip)
{
    IGraphBuilderPtr graph;
    ASSERT_EQ(S_OK, graph.CreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER));
    IBaseFilterPtr renderer;
    ASSERT_EQ(S_OK, renderer.CreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER));
    ASSERT_EQ(S_OK, graph->AddFilter(renderer, L"Video Mixing Renderer 9"));
    const HRESULT rendered = graph->RenderFile(clip.c_str(), nullptr);
    ASSERT_TRUE(SUCCEEDED(rendered)) << std::hex << rendered;
    renderer = nullptr;
    EXPECT_EQ(0u, graph.Detach()->Release());
}

void measure_platform_leftovers(const std::wstring& clip, platform_leftovers& found)
{
    const int samples = 10;
    render_bare_graph(clip);  // the first one loads the filters' DLLs
    if (::testing::Test::HasFatalFailure()) return;
    const long long keys_before = left_out(read_process_counters().handles);
    for (int i = 0; i < samples; ++i) {
        render_bare_graph(clip);
        if (::testing::Test::HasFatalFailure()) return;
    }
    found.keys_per_graph = double(left_out(read_process_counters().handles) - keys_before) / samples;

    test_support::d3d_device d3d;
    IDirect3DSurface9Ptr source, target;
    ASSERT_EQ(S_OK, d3d.device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &source, nullptr));
    ASSERT_EQ(S_OK,
              d3d.device->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr));
    const long long dcs_before = left_out(read_process_counters().gdi_objects);
    for (int i = 0; i < samples; ++i) {
        HRESULT copied = E_FAIL;
        std::thread([&] { copied = d3d.device->StretchRect(source, nullptr, target, nullptr, D3DTEXF_NONE); }).join();
        ASSERT_EQ(S_OK, copied);
    }
    found.window_dcs_per_thread = double(left_out(read_process_counters().gdi_objects) - dcs_before) / samples;
    source = nullptr;
    target = nullptr;
    EXPECT_EQ(0u, d3d.release());
}

// The bounds, from the growth over the last 900 cycles. Measured under
// Wine 8 here: handles, GDI and USER objects and the player's C++ heap did
// not change at all; private bytes did not change in cycles without a
// replacement and grew 256 to 330 KB in each cycle with one (see below).
// Pagefile bytes are shown, not bounded: under Wine they grow some 4.2 MB
// with every cycle, as a bare graph's do with every graph (the Unix side).
//
// Handles, GDI and USER objects: a few for objects the platform makes once,
// late (a thread-pool worker, an event); a leak of one per cycle gives 900,
// one per replacement 90.
const long long object_slack = 8;
// What the bounded figures leave out is held to what the platform leaves on
// its own (`platform_leftovers`): one graph's registry keys for every graph
// the player rendered, and one thread's window DCs per cycle and one pair
// more per replacement. Under Wine every RenderFile of the player left 36
// keys, as the bare graph does, and a device replacement none. The graphs
// are counted, not the cycles: after the first clip the player's graph runs
// each clip unpaced (its end comes some 17 ms after Run instead of 0.5 s),
// so a cycle slower than that reaches the end, and the player's ending
// renders the clip again. Every cycle with a replacement did (100 of 100)
// and a plain one now and then (0 to 3 of 900: 36 keys each that a bound
// of one graph per cycle and one more per replacement did not allow).
// A cycle left 2 DCs, with a replacement or without; a bare device replaced
// after its successor was made, or released on another thread, left a pair.
// The C++ heap: one small block lost per replacement is 90 blocks.
const long long heap_byte_slack = 1024;
const long long heap_block_slack = 8;
// Private bytes in the 810 cycles without a replacement: the heaps grow in
// steps of 64 KB, so this is 16 steps, 1.3 KB a cycle; one lost frame of
// the 160 x 120 clip a cycle (28.8 KB in YV12, 75 KB as a texture) is
// 23 MB or more.
const long long private_slack_without_replacement = 1024 * 1024;
// Private bytes in a cycle with a replacement: there Wine releases the
// replaced device late, in the unload that follows, on the player's message
// thread, and spends 256 to 330 KB doing so (one GL context for each
// streaming thread that used it, nine to ten here). The platform's: a bare
// device of this test's own, drawn on by ten threads that ended, grew them
// by 258 to 310 KB a replacement, and by nothing without such threads. A
// device replaced while nothing plays, which the core releases at once,
// costs nothing. Lost Direct3D objects show in the reference counts instead.
const long long private_slack_per_replacement = 512 * 1024;

void print_growth(const char* name, const leak_test::counter& early, const leak_test::counter& end)
{
    std::cout << "  " << name << ": " << end.bounded - early.bounded;
    if (end.total != end.bounded) std::cout << " (" << end.total - early.total << " with " << end.left_out << ")";
    std::cout << "\n";
}

TEST(leak, a_thousand_clips_and_a_hundred_device_replacements_leave_nothing_behind)
{
    leak_run run;
    platform_leftovers leftovers;
    measure_platform_leftovers(run.clips[0], leftovers);
    if (HasFatalFailure()) return;
    std::cout << "the platform alone: " << leftovers.keys_per_graph << " registry keys per bare graph, "
              << leftovers.window_dcs_per_thread << " window DCs and regions per drawing thread\n";
    for (int i = 0; i < warm_up_cycles; ++i) {
        run.cycle(i - warm_up_cycles, i == warm_up_cycles - 1);
        if (HasFatalFailure()) return;
    }
    run.take_references();
    run.frames = run.frames_after_replacement = run.replacements = 0;

    const auto began = std::chrono::steady_clock::now();
    const process_counters start = read_process_counters();
    std::cout << "sources:\n";
    describe_sources(std::cout, start);
    std::cout << "start: " << start << std::endl;
    process_counters early;
    long long early_loads = 0;
    long long private_growth_plain = 0, private_growth_replacing = 0;
    for (int i = 1; i <= cycles; ++i) {
        const bool replace = i % replacement_every == 0;
        const long long before = leak_test::read_private_bytes().bounded;
        run.cycle(i, replace);
        if (HasFatalFailure()) return;
        if (i > early_point) {
            const long long growth = leak_test::read_private_bytes().bounded - before;
            (replace ? private_growth_replacing : private_growth_plain) += growth;
        }
        if (i % 100 == 0) {
            const process_counters now = read_process_counters();
            if (i == early_point) {
                early = now;
                early_loads = run.loads.count();
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::cout << "after " << i << " (" << seconds << " s): " << now << std::endl;
        }
    }
    const process_counters end = read_process_counters();
    const long long late_loads = run.loads.count() - early_loads;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const int late_replacements = (cycles - early_point) / replacement_every;
    const int late_plain = late_cycles - late_replacements;
    std::cout << cycles << " cycles with " << run.replacements << " replacements in " << seconds << " s; "
              << run.frames << " first frames presented, " << run.frames_after_replacement
              << " frames after a replacement\n"
              << "growth over the last " << late_cycles << " cycles, which rendered " << late_loads
              << " graphs (" << late_loads - late_cycles
              << " more than one a cycle: endings, and reloads around a replacement):\n";
    print_growth("handles", early.handles, end.handles);
    print_growth("GDI objects", early.gdi_objects, end.gdi_objects);
    print_growth("USER objects", early.user_objects, end.user_objects);
    std::cout << "  private bytes: " << end.private_bytes.total - early.private_bytes.total << ", of which "
              << private_growth_plain << " in the " << late_plain << " cycles without a replacement and "
              << private_growth_replacing << " in the " << late_replacements << " with one\n"
              << "  pagefile bytes: " << end.pagefile_bytes - early.pagefile_bytes << "\n"
              << "  C++ heap: " << end.heap_bytes - early.heap_bytes << " bytes, "
              << end.heap_blocks - early.heap_blocks << " blocks" << std::endl;

    EXPECT_EQ(cycles, run.frames) << "cycles without a frame: " << run.missed_frames;
    EXPECT_EQ(cycles / replacement_every, run.replacements);
    // Every cycle loads once; fewer counted means the trace no longer shows it.
    EXPECT_GE(late_loads, late_cycles);
    EXPECT_EQ(0, run.kept_devices.count) << "replacements that kept the device: " << run.kept_devices;
    EXPECT_EQ(0, run.renderers_left.count) << "renderers alive after unloading: " << run.renderers_left;
    EXPECT_EQ(0, run.presenters_left.count) << "presenters alive after unloading: " << run.presenters_left;
    EXPECT_EQ(0, run.graph_changed.count) << "graph references changed from " << run.graph_references << ": "
                                          << run.graph_changed;
    EXPECT_EQ(0, run.direct3d_changed.count) << "Direct3D references changed from " << run.direct3d_references
                                             << ": " << run.direct3d_changed;
    EXPECT_EQ(0, run.device_changed.count) << "device references changed from " << run.device_references << ": "
                                           << run.device_changed;

    EXPECT_LE(end.handles.bounded, early.handles.bounded + object_slack);
    EXPECT_LE(end.gdi_objects.bounded, early.gdi_objects.bounded + object_slack);
    EXPECT_LE(end.user_objects.bounded, early.user_objects.bounded + object_slack);
    EXPECT_LE(left_out(end.handles) - left_out(early.handles), late_loads * leftovers.keys_per_graph + object_slack);
    EXPECT_LE(left_out(end.gdi_objects) - left_out(early.gdi_objects),
              (late_cycles + late_replacements) * leftovers.window_dcs_per_thread + object_slack);
    EXPECT_LE(end.heap_bytes, early.heap_bytes + heap_byte_slack);
    EXPECT_LE(end.heap_blocks, early.heap_blocks + heap_block_slack);
    EXPECT_LE(private_growth_plain, private_slack_without_replacement);
    EXPECT_LE(private_growth_replacing, private_slack_per_replacement * late_replacements);

    ULONG graph_left = 1, device_left = 1, direct3d_left = 1;
    run.shut_down(graph_left, device_left, direct3d_left);
    EXPECT_EQ(0u, graph_left);
    EXPECT_EQ(0u, device_left);
    EXPECT_EQ(0u, direct3d_left);
}

} // namespace
