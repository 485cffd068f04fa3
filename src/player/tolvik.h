// The player core: owns the filter graph, the threads, the main window, the
// Direct3D objects, the scene, the playlist and the display modes. Its
// operations are defined in the files of the subsystem they belong to:
// loading, transport and the queue in player/, the device and drawing in
// render/, sizing and commands in shell/.
#pragma once

#include "controls/time_readout.h"
#include "controls/volume_steps.h"
#include "player/dimensions.h"
#include "player/player_state.h"
#include "player/seek_steps.h"
#include "player/shuffle_order.h"
#include "player/subtitle_loader.h"
#include "player/subtitle_state.h"
#include "render/presenter_host.h"
#include "render/redraw_rule.h"
#include "shell/local_files.h"
#include "shell/player_window.h"
#include "utility/com_ptr.h"
#include "utility/critical_section.h"
#include "utility/owned_handle.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class allocator_presenter;
class player_scene;
namespace utility {
class exit_time_limit;
}

class tolvik : public presenter_host {
public:
    tolvik();
    ~tolvik();
    tolvik(const tolvik&) = delete;
    tolvik& operator=(const tolvik&) = delete;

    // Main loop (start-up and shutdown).
    int message_loop();

    // State machine and event queue.
    void dispatch_event(player_event e);
    void post_event(player_event e);
    void send_event(player_event e);
    DWORD message_thread_proc(void*);

    // Loading.
    std::uint64_t do_load();
    // The filter graph manager's object (a test may put another in its place).
    virtual IUnknownPtr make_graph_manager();
    // Makes the graph and its event interface and handle, all or nothing.
    void create_graph();
    // create_graph, and the media event thread on the new graph's handle.
    void make_graph();
    // Ends the media event thread and lets go of the graph and everything taken from it.
    void drop_graph();
    void replace_graph();
    void build_graph();
    void add_video_renderer();
    void register_graph(IUnknown* graph_unknown);
    dimensions detect_video_size();
    std::int64_t find_frame_time(IFilterGraph* filter_graph);

    // Transport.
    std::uint64_t do_play();
    std::uint64_t do_resume();
    std::uint64_t do_pause();
    std::uint64_t do_stop();
    // Stops the graph; one whose Stop does not return in time is given up
    // for a new graph (holding player_lock).
    void stop_graph();
    std::uint64_t do_unload();
    std::uint64_t do_rwnd();
    std::uint64_t do_ffwd();
    void destroy_graph();
    // Drops the core's references to the graph's filters and interfaces.
    void release_graph_interfaces();
    void seek_percent(float percent);
    // The seek keys (main thread): a press is noted, and the next frame
    // (apply_seek, holding player_lock) carries out what was noted since.
    void seek_by(std::int64_t offset, bool repeated);
    void seek_to_start(bool repeated);
    void apply_seek();
    // Period: while paused, the next frame (main thread).
    void step_frame();
    // The notice of a change, shown over the picture for a moment; the
    // trace lines stay as they are (any thread but the render thread's
    // drawing: it takes the scene's lock).
    void show_notice(const std::wstring& text);
    HRESULT seek_graph(LONGLONG target);
    // Where a medium taken out of its graph stood.
    struct medium_place {
        OAFilterState state;
        LONGLONG position;
    };
    // Stops the graph and takes the medium's filters out of it, noting where
    // it stood; the player's state stays as it was.
    medium_place take_medium_out();
    // Renders the current entry into the graph again and brings it back to
    // where it stood (a failure is traced, and leaves what a failed load does).
    void put_medium_back(const medium_place& place);

    // Media events and the playlist.
    DWORD media_event_thread_proc(void*);
    void add_file(const std::wstring& name);
    void clear_playlist();
    // Brings the player back to nothing loaded and empties the playlist,
    // waiting for a load that is queued or running (not on the message thread).
    // Close File sends stop and unload whatever the state; other callers send
    // only what the state needs.
    enum class unload_sends { as_needed, always };
    void unload_all(unload_sends sends = unload_sends::as_needed);
    std::uint64_t do_previous();
    std::uint64_t do_next();
    std::uint64_t do_ending();
    enum class entry_move { stay, forward, back };
    // The three moves' one way: stops and unloads, moves in the list (as the
    // play mode says), loads the entry there and plays it when asked and the
    // list does not end. An ending says whether its medium played, so that
    // media that never play are counted and one with no graph is passed over.
    // 1 when it plays; 0 when it stays stopped.
    std::uint64_t open_entry(entry_move move, bool play, std::optional<bool> ended_played = std::nullopt);
    // Runs the entry just loaded; false, traced, when there is no graph or it would not run.
    bool run_loaded_entry();
    // To the next or previous entry (wrapping), or shuffle's choice of it.
    void move_in_list(entry_move move);

    // Direct3D device (main thread; monitor_changed on the render thread).
    void create_direct3d();
    void create_device();
    void reset_device();
    void check_device();
    void destroy_device();
    void release_direct3d();
    bool monitor_changed();
    // The window moved or resized, the display changed or the device was
    // replaced: monitor_changed looks the monitors up again (main thread).
    void monitor_may_have_changed();
    // The window was painted over, moved or resized: the next frame draws
    // even though nothing in it changed (main thread).
    void ask_for_repaint();
    // Whether a device exists (render thread).
    bool has_device();

    // Presenter hand-over, and what the presenter asks of the core.
    void create_presenter(IBaseFilter* renderer, HWND window);
    dimensions current_video_size() override;
    HANDLE frame_event() override;
    picture_placement shown_placement() override;
    HWND video_window() override;

    // Render thread and frame composition.
    DWORD render_thread_proc(void*);
    void render();
    float playback_percent();
    // Makes the render thread's timer and events, starts it at `rate` frames
    // a second and arms its first tick (main thread, before its messages
    // are pumped: the thread starts by sending for its device).
    void start_render_thread(std::int32_t rate);
    // The medium's position and length for the time read-out.
    controls::playback_time playback_time();
    void stop_render_thread();

    // Operations of the on-screen controls.
    void set_volume(float volume);
    // The volume keys and the wheel (main thread).
    void step_volume(int steps);
    void toggle_mute();
    // The linear level the graph plays at, as the volume marker shows it
    // (holding player_lock).
    float shown_volume();
    // The chosen level onto the graph, on each load and each change (holding
    // player_lock).
    void apply_volume();
    // What the keys asked for and what the graph took, in hundredths of a dB.
    void trace_volume();
    void toggle_full_screen();

    // Subtitles. A load starts a new medium for them and, for a local file
    // with video, has the loader look beside it (message thread, holding
    // player_lock); the loader's outcome is installed on its own thread.
    void find_subtitles();
    void install_subtitles(std::uint32_t medium, const subtitles::outcome& found);
    // Opened items that are all subtitles files attach to the video loaded
    // now, or are refused with nothing loaded; true when they were taken so
    // (main thread).
    bool offer_subtitles(const std::vector<std::wstring>& items);
    // V, Z and X (main thread).
    void toggle_subtitles();
    void shift_subtitles(int steps);
    // What a frame draws at the medium's position (holding player_lock; the
    // texts are valid while it is held, so a drawer copies them when the
    // generation has moved on).
    subtitles::drawn subtitle_texts_at(REFERENCE_TIME position);

    // Filters of the current graph, each holding one reference.
    std::vector<IBaseFilterPtr> list_filters();

    // Whether a load (another thread) holds player_lock now.
    bool load_running();
    // Whether a load is queued or running on the message thread.
    bool load_ahead();
    // Notes a request of the main thread that found a load holding
    // player_lock or ahead of it; the first frame (or the end of a load)
    // that finds the lock free and no load ahead carries out those noted,
    // in the order they came (main thread).
    void after_load(std::function<void()> request);
    void run_deferred_requests();
    // The message thread has handled an event that loads: the window
    // carries out what waited for it without waiting for a frame (any thread).
    void tell_load_handled();
    // An open or a Close File, which unloads on the message thread and so
    // would wait behind a load: carried out at once when no load is ahead,
    // otherwise noted, and only the newest noted is carried out (main thread).
    void replace_media(std::function<void()> replacement);

    // Sizing.
    double display_aspect();
    void set_zoom_mode(int mode);
    void set_aspect_mode(int mode);
    void set_letterbox_mode(int mode);
    void set_video_size(int width, int height) override;
    void refit_window();
    void fit_window_to_video();
    void update_picture_size();
    void fit_picture_to_window();

    // Members, in declaration order; destruction runs in reverse. Each
    // thread's owner follows the handles that thread waits on; the rest of
    // the core that a thread uses goes first, so the destructor ends the
    // threads before it (a constructor that throws leaves the message
    // thread idle on its port until its owner ends it).
    std::atomic<player_state> state;
    utility::owned_handle media_event_handle;
    utility::owned_handle media_event_stop;
    utility::owned_thread media_event_thread;
    utility::owned_handle message_port;
    utility::owned_thread message_thread;
    utility::owned_handle render_timer;
    utility::owned_handle render_event;
    utility::owned_handle render_stop;
    utility::owned_thread render_thread;
    // Set by the render thread when it posts a check and a render, cleared
    // when the render starts: at most one such pair waits in the queue.
    std::atomic<bool> render_waiting;
    // Set by the render thread when it posts a device replacement, cleared
    // when a replacement has run: at most one such request waits.
    std::atomic<bool> reset_waiting{false};
    // Written under size_lock, read by the render thread without it.
    std::atomic<std::int32_t> render_rate;
    DWORD rot_cookie;
    utility::critical_section player_lock;
    DWORD_PTR allocator_id;
    IFilterGraph2Ptr graph;
    IBaseFilterPtr vmr;
    IMediaControlPtr media_control;
    IMediaSeekingPtr media_seeking;
    IBasicAudioPtr basic_audio;
    IBasicVideo2Ptr basic_video;
    IMediaEventExPtr media_event;
    // Written under player_lock; a frame that cannot take it reads it without.
    std::atomic<bool> has_video;
    // The level the user chose, kept from one medium to the next (player_lock).
    controls::volume_setting volume;
    // What the main thread asked for during a load (main thread only), and
    // whether a device replacement is among it.
    std::vector<std::function<void()>> deferred_requests;
    bool device_reset_deferred = false;
    // Counts the opens and closes noted during loads: one carried out later
    // is skipped unless it is the newest (main thread only).
    std::uint32_t replacements_noted = 0;
    // Whether one of those waits: an ending then loads nothing more of the
    // list it replaces (any thread).
    std::atomic<bool> replacement_waiting{false};
    // The events queued or running on the message thread that load a medium
    // (load, next, previous, ending).
    std::atomic<int> loads_ahead{0};
    // The seek keys' presses and last target (main thread only).
    seek_steps seeks;
    // Whether the medium in the graph could not be rendered (message thread).
    bool load_failed = false;
    // How long RenderFile may take on a file before its graph is given up
    // (ms); a URL, which may come slowly, has six times as long.
    DWORD render_file_time_limit = 10000;
    // How many graphs a load tries before it reports the time-out.
    static constexpr int render_file_attempts = 2;
    // How long a Stop may take before its graph is given up (ms).
    DWORD stop_time_limit = 2000;
    // Set by the presenter's first frame after a load.
    std::atomic<bool> frame_presented{false};
    // Counts the presenter's frames (a seek while paused waits for one).
    std::atomic<std::uint32_t> frames_presented{0};
    // What the last frame put on the screen showed, and the presenter's
    // count then (window thread); none before the first on a device.
    std::optional<frame_look> drawn_look;
    std::uint32_t drawn_video_frames = 0;
    // The window was painted over, moved or resized, or the device is new,
    // since the last frame was presented (window thread).
    bool repaint_wanted = true;
    // The volume, position and times the last frame read under player_lock:
    // a frame while a load holds the lock shows these.
    float kept_volume = 0.0f;
    float kept_position = -1.0f;
    controls::playback_time kept_time;
    // Frames presented on the window.
    std::atomic<std::uint32_t> presents{0};
    // Endings in a row of media that never played; a medium that played,
    // or a new list, starts the count again.
    std::size_t failed_endings = 0;
    IVMRSurfaceAllocator9Ptr surface_allocator;
    allocator_presenter* presenter;
    player_window main_window;
    IDirect3D9Ptr direct3d;
    IDirect3DDevice9Ptr device;
    D3DPRESENT_PARAMETERS present_parameters;
    std::unique_ptr<player_scene> scene;
    utility::critical_section size_lock;
    dimensions video_size;
    dimensions picture_size;
    dimensions window_size;
    std::int32_t zoom_mode;
    std::int32_t aspect_mode;
    std::int32_t letterbox_mode;
    // Written under size_lock, read without it by the window's handlers.
    std::atomic<bool> full_screen;
    std::list<std::wstring> playlist;
    std::list<std::wstring>::iterator playlist_position;
    std::int32_t play_mode;
    shuffle_order shuffle;

    // Guards replacing `device` and `direct3d` (main thread) against the
    // render thread's monitor check, which uses them under it (and the
    // render thread's look at whether a device exists); held for nothing else.
    utility::critical_section device_lock;
    // Counts what monitor_changed's answer depends on changing; a "same
    // monitor" answer is kept (render thread) with the count it was found
    // at, until the count moves on.
    std::atomic<std::uint32_t> monitor_placement{0};
    std::optional<std::uint32_t> monitor_same_at;

    // Started when the main window is destroyed, so that closing ends the
    // process in time however long the graph takes to stop, unload and go;
    // run_player's, outliving the core (none in the tests' cores).
    utility::exit_time_limit* close_time_limit = nullptr;

    // The medium's subtitles (player_lock), and the thread that reads them,
    // last so that it ends first.
    subtitles::state subtitle_choice;
    local_files subtitle_files;
    subtitles::loader subtitle_loading{subtitle_files, [this](std::uint32_t medium, const subtitles::outcome& found) {
                                           install_subtitles(medium, found);
                                       }};
};
