// The receiving end of the debugger output that programs write with
// OutputDebugStringA/W, as debug-output viewers take it when no debugger
// is attached: a 4096-byte shared buffer "DBWIN_BUFFER" (the writer's
// process id, then the zero-terminated text) handed back and forth with
// the events "DBWIN_BUFFER_READY" (the reader is free) and
// "DBWIN_DATA_READY" (a writer filled the buffer).
//
// Writers open the three objects on every call and, once they have them,
// wait up to 10 s for the buffer; the objects outlive a reader that left
// while a writer held them, and every later writer then waits its 10 s.
// So a reader takes the objects as it finds them, readers of this kind
// take turns through a lock of their own (a second one waits), and a
// reader that stops serves the writers still on their way first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tools {

struct debug_output_message {
    DWORD process_id;
    std::string text;  // in the writer's ANSI code page; wide text arrives converted
};

class debug_output_channel {
public:
    enum class wait_result { ready, stopped, timed_out };

    debug_output_channel() = default;
    ~debug_output_channel();
    debug_output_channel(const debug_output_channel&) = delete;
    debug_output_channel& operator=(const debug_output_channel&) = delete;

    // Takes the shared buffer and its events, waiting while another reader
    // of this kind listens. `stopped` once any of stop_handles is signalled
    // first. Throws std::runtime_error when the objects cannot be made.
    // open and close run on one thread (the turn is a mutex).
    wait_result open(const std::vector<HANDLE>& stop_handles, DWORD timeout_milliseconds);
    bool is_open() const { return view != nullptr; }
    // Serves the writers still on their way (until none has come for a
    // moment, at most a few seconds), then gives the buffer back.
    void close();

    // Waits for the next message; a waiting message comes before a stop.
    wait_result receive(debug_output_message& message, const std::vector<HANDLE>& stop_handles,
                        DWORD timeout_milliseconds);

    static const DWORD buffer_size = 4096;

private:
    void create();
    void release();

    HANDLE turn = nullptr;
    bool holding_turn = false;
    HANDLE buffer_ready = nullptr;
    HANDLE data_ready = nullptr;
    HANDLE mapping = nullptr;
    const unsigned char* view = nullptr;
};

// One message's text as the lines a viewer shows: split at line feeds,
// a carriage return before one dropped; the text after the last line feed
// (a call without a line end) is a line of its own; "" gives no line.
std::vector<std::string> split_debug_output(const std::string& text);

} // namespace tools
