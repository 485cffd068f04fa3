#include "player/tolvik.h"

#include "player/multimedia_drivers.h"
#include "render/allocator_presenter.h"
#include "render/player_scene.h"
#include "utility/com_error.h"
#include "utility/scoped_lock.h"
#include "utility/thread_start.h"

#include "resource.h"

namespace {

const ULONG_PTR exit_key = 1;

} // namespace

tolvik::tolvik()
    : state(player_state::unloaded), media_event_thread([this] { ::SetEvent(media_event_stop); }),
      message_thread([this] { ::PostQueuedCompletionStatus(message_port, 0, exit_key, nullptr); }),
      render_thread([this] { ::SetEvent(render_stop); }, utility::owned_thread::serving_sent_messages),
      render_waiting(false), render_rate(25), rot_cookie(0),
      allocator_id(0xABCD), has_video(false), presenter(nullptr), main_window(this), present_parameters(),
      video_size{640, 480}, picture_size{640, 480}, window_size{640, 480}, zoom_mode(ID_ZOOM_100),
      aspect_mode(ID_ASPECT_ORIGINAL), letterbox_mode(ID_LETTERBOX_NONE), full_screen(false),
      playlist_position(playlist.end()), play_mode(ID_MODE_NORMAL)
{
    // Before the message thread exists: no graph is built before this.
    load_multimedia_drivers();
    // Ranked before any thread can take them.
    player_lock.set_rank(utility::lock_rank::player);
    size_lock.set_rank(utility::lock_rank::size);
    message_port = ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    message_thread = utility::start_thread(this, &tolvik::message_thread_proc, nullptr, "Message thread");

    utility::scoped_lock hold(player_lock);
    media_event_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    make_graph();
}

tolvik::~tolvik()
{
    // Still running only when the message loop failed (the window's
    // destruction ends it otherwise); it sends to the window.
    if (render_thread != nullptr) stop_render_thread();

    unload_all();

    // The media-event thread first, so that no "ending" is posted into a
    // queue that nobody drains.
    media_event_thread.join();
    media_event_stop = nullptr;
    media_event_handle = nullptr;

    message_thread.join();
    message_port = nullptr;

    {
        utility::scoped_lock hold(player_lock);
        media_event = nullptr;
        graph = nullptr;
    }
    // The remaining members go in reverse declaration order: the playlist,
    // the scene, the device and Direct3D object, the window, the presenter.
}

int tolvik::message_loop()
{
    start_render_thread(25);

    MSG message;
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return -1;
        HACCEL accelerators = main_window.get_accelerators();
        if (accelerators != nullptr && ::TranslateAcceleratorW(message.hwnd, accelerators, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}
