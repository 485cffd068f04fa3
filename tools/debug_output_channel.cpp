/*
 * Receives debugger output through one shared buffer and two events: signalling buffer_ready lets
 * a writer fill it, and data_ready tells that it is full. open first wins the reader's mutex and
 * then makes the shared objects; receive copies one message out and hands the buffer on; close
 * discards late messages before letting everything go. A non-null view marks the channel as open.
 * split_debug_output works on the received text alone.
 */
#include "debug_output_channel.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tools {
namespace {

// The turn that readers of this kind take; a mutex, so that a reader that
// dies leaves it to the next one.
const wchar_t* const reader_turn_name = L"tolvik debug output reader";

// How long a stopping reader goes on serving writers: until none has come
// for `quiet`, and `at_most` in all.
const DWORD closing_quiet_milliseconds = 200;
const DWORD closing_at_most_milliseconds = 3000;

void close_handle(HANDLE& handle)
{
    if (handle != nullptr) ::CloseHandle(handle);
    handle = nullptr;
}

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("cannot ") + what + " (error " + std::to_string(::GetLastError()) + ")");
}

} // namespace

// Can block for about three seconds while writers are served, and must run on the thread that
// called open, since only the owner can release a mutex.
debug_output_channel::~debug_output_channel() { close(); }

void debug_output_channel::create()
{
    // Existing objects are taken as they are: writers keep them alive.
    buffer_ready = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    if (buffer_ready == nullptr) fail("create DBWIN_BUFFER_READY");
    data_ready = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    if (data_ready == nullptr) fail("create DBWIN_DATA_READY");
    // Writable for the writers' sake, although this side maps it read-only; INVALID_HANDLE_VALUE
    // backs it with the paging file.
    mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, buffer_size, L"DBWIN_BUFFER");
    if (mapping == nullptr) fail("create DBWIN_BUFFER");
    view = static_cast<const unsigned char*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, buffer_size));
    if (view == nullptr) fail("map DBWIN_BUFFER");
}

void debug_output_channel::release()
{
    if (view != nullptr) ::UnmapViewOfFile(view);
    view = nullptr;
    close_handle(mapping);
    close_handle(data_ready);
    close_handle(buffer_ready);
    // The turn is passed on last, so the next reader starts only after this one has let go of the
    // shared objects.
    if (holding_turn) ::ReleaseMutex(turn);
    holding_turn = false;
    close_handle(turn);
}

void debug_output_channel::close()
{
    if (view != nullptr) {
        // Each message restarts the 200 ms of quiet. The deadline is tested before a wait, so the
        // last wait can run past it, to about 3.2 s in all.
        const ULONGLONG end = ::GetTickCount64() + closing_at_most_milliseconds;
        for (;;) {
            ::SetEvent(buffer_ready);
            if (::GetTickCount64() >= end ||
                ::WaitForSingleObject(data_ready, closing_quiet_milliseconds) != WAIT_OBJECT_0)
                break;
        }
        // The buffer is free for whoever opened the objects just now.
        ::SetEvent(buffer_ready);
    }
    release();
}

debug_output_channel::wait_result debug_output_channel::open(const std::vector<HANDLE>& stop_handles,
                                                             DWORD timeout_milliseconds)
{
    if (view != nullptr) throw std::logic_error("debug_output_channel::open twice");
    turn = ::CreateMutexW(nullptr, FALSE, reader_turn_name);
    if (turn == nullptr) fail("create the reader's turn");
    // The lowest signalled index is reported, so a free turn wins over a stop. A wait takes at
    // most 64 handles, which leaves 63 for stop_handles.
    std::vector<HANDLE> handles(1, turn);
    handles.insert(handles.end(), stop_handles.begin(), stop_handles.end());
    const DWORD result =
        ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout_milliseconds);
    // An abandoned turn (its reader died) is ours as well.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED_0) {
        // With turn closed and view still null, open may be called again, as after a try with a
        // timeout of 0.
        close_handle(turn);
        if (result == WAIT_TIMEOUT) return wait_result::timed_out;
        if (result == WAIT_FAILED) fail("wait for the reader's turn");
        return wait_result::stopped;
    }
    // Set before create, so that release in the handler gives the mutex back if create throws.
    holding_turn = true;
    try {
        create();
    } catch (...) {
        release();
        throw;
    }
    ::SetEvent(buffer_ready);
    return wait_result::ready;
}

debug_output_channel::wait_result debug_output_channel::receive(debug_output_message& message,
                                                                const std::vector<HANDLE>& stop_handles,
                                                                DWORD timeout_milliseconds)
{
    if (view == nullptr) throw std::logic_error("debug_output_channel::receive before open");
    // The data event first: when both are signalled the message wins.
    std::vector<HANDLE> handles(1, data_ready);
    handles.insert(handles.end(), stop_handles.begin(), stop_handles.end());
    const DWORD result =
        ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout_milliseconds);
    if (result == WAIT_TIMEOUT) return wait_result::timed_out;
    if (result != WAIT_OBJECT_0) {
        if (result == WAIT_FAILED) fail("wait for debugger output");
        return wait_result::stopped;
    }

    DWORD process_id;
    std::memcpy(&process_id, view, sizeof(process_id));
    const char* text = reinterpret_cast<const char*>(view + sizeof(process_id));
    const std::size_t capacity = buffer_size - sizeof(process_id);
    const void* end = std::memchr(text, '\0', capacity);
    message.process_id = process_id;
    // Copied out before the buffer is handed on, as the next writer may overwrite it at once.
    // Without a terminating zero the text is all 4096 - 4 = 4092 bytes.
    message.text.assign(text, end != nullptr ? static_cast<const char*>(end) : text + capacity);
    ::SetEvent(buffer_ready);
    return wait_result::ready;
}

std::vector<std::string> split_debug_output(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // next exceeds end only where a line feed was found; at the end of the text both equal its
        // size, so "a\r\n\nb\r" gives "a", "" and "b\r".
        if (next > end && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = next;
    }
    return lines;
}

} // namespace tools
