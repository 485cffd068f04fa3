/*
 * Drives the window base class with real windows on the test's thread and checks how messages
 * travel: the window procedure binds the object during WM_NCCREATE, asks the attached handlers,
 * and falls back to the object's own message_proc. One private message is the probe, and the
 * number it returns tells who answered: 11 or 12 for an owner, 21 or 22 for a handler, 0 for the
 * default procedure. The remaining tests cover who registers and unregisters the shared class,
 * failed creation and destruction.
 */
#include "shell/window.h"

#include "support/debug_capture.h"
#include "support/message_pump.h"

#include <comdef.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Lies in the range reserved for applications, so the system does not send it itself and
// DefWindowProcW answers it with 0.
const UINT probe_message = WM_APP + 7;

// A window of the program's class that records what reaches its own
// message_proc and answers the probe with a value of its own.
class recording_window : public window {
public:
    explicit recording_window(BOOL accept_creation = TRUE)
        : window(nullptr, ::LoadCursorW(nullptr, IDC_ARROW), static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))),
          accept(accept_creation)
    {
    }
    // The sizing frame matters: for such a window the system sends WM_GETMINMAXINFO ahead of
    // WM_NCCREATE, which the test of early messages relies on.
    HWND make(DWORD style = WS_POPUP | WS_THICKFRAME) { return create(0, L"recording", style, 10, 10, 200, 150); }

    LRESULT message_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        // Recorded before anything can throw or return, so saw is true even for a probe that ends
        // in an exception.
        seen.push_back(message);
        if (message == probe_message && owner_failure != S_OK) _com_issue_error(owner_failure);
        if (message == probe_message) return owner_answer;
        // FALSE here makes CreateWindowExW give up and return null, which is how the refused case
        // of failed_creation_throws comes about.
        if (message == WM_NCCREATE && !accept) return FALSE;
        if (message == WM_NCCREATE)
            creation_parameter = reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams;
        // WM_NCCREATE must still get here, since the default procedure's TRUE lets creation go on.
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }

    bool saw(UINT message) const
    {
        for (UINT m : seen)
            if (m == message) return true;
        return false;
    }

    BOOL accept;
    std::vector<UINT> seen;
    // Starts as a non-null marker, so a null found later proves that WM_NCCREATE was seen and
    // carried null.
    void* creation_parameter = reinterpret_cast<void*>(1);
    LRESULT owner_answer = 11;
    HRESULT owner_failure = S_OK;
};

class probe_handler : public message_handler {
public:
    explicit probe_handler(bool claim = true, LRESULT value = 0) : claims(claim), answer(value) {}
    bool wants_message(HWND, UINT message, WPARAM, LPARAM) override
    {
        // Handlers are attached before the window exists, so creation messages come by as well;
        // leaving them uncounted keeps asked at one per probe.
        if (message != probe_message) return false;
        ++asked;
        return claims;
    }
    LRESULT message_proc(HWND, UINT, WPARAM, LPARAM) override
    {
        ++received;
        if (failure != S_OK) _com_issue_error(failure);
        return answer;
    }
    bool claims;
    LRESULT answer;
    HRESULT failure = S_OK;
    int asked = 0;
    int received = 0;
};

bool class_registered()
{
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), window_class_name, &info) != FALSE;
}

TEST(window, registers_the_program_class_and_binds_the_object_at_creation)
{
    recording_window w;
    ASSERT_TRUE(w.class_registered);
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"tolvik class", &info));
    EXPECT_EQ(static_cast<UINT>(CS_DBLCLKS), info.style);
    EXPECT_EQ(0, info.cbClsExtra);
    // Room for one 64-bit pointer, the object's address read back at offset 0 below.
    EXPECT_EQ(8, info.cbWndExtra);
    EXPECT_EQ(::GetStockObject(BLACK_BRUSH), info.hbrBackground);
    EXPECT_EQ(nullptr, info.lpszMenuName);
    EXPECT_NE(nullptr, w.accelerators) << "accelerator table 153";

    EXPECT_EQ(nullptr, w.handle);
    HWND h = w.make();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(h, w.handle);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(static_cast<window*>(&w)), ::GetWindowLongPtrW(h, 0));
    // The object sees its own (null) creation parameter, not the record.
    EXPECT_EQ(nullptr, w.creation_parameter);
    EXPECT_EQ(11, ::SendMessageW(h, probe_message, 0, 0));
}

TEST(window, routes_to_the_first_claiming_handler_in_set_order)
{
    struct routing_case {
        const char* name;
        bool first_claims;
        bool second_claims;
        LRESULT expected;
        int first_received;
        int second_received;
        bool owner_receives;
    };
    const routing_case cases[] = {
        {"no handler claims", false, false, 11, 0, 0, true},
        {"only the second claims", false, true, 22, 0, 1, false},
        {"only the first claims", true, false, 21, 1, 0, false},
        {"both claim", true, true, 21, 1, 0, false},
    };
    for (const routing_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Array elements have rising addresses, so pair[0] comes first in a set ordered by
        // pointer. The pair is declared before w and so outlives it, along with the messages its
        // destruction sends.
        probe_handler pair[2] = {probe_handler(c.first_claims, 21), probe_handler(c.second_claims, 22)};
        recording_window w;
        // Inserted in reverse: the set's order, not the insertion order, counts.
        w.attach(&pair[1]);
        w.attach(&pair[0]);
        HWND h = w.make();
        ASSERT_NE(nullptr, h);

        EXPECT_EQ(c.expected, ::SendMessageW(h, probe_message, 0, 0));
        EXPECT_EQ(c.first_received, pair[0].received);
        EXPECT_EQ(c.second_received, pair[1].received);
        EXPECT_EQ(c.owner_receives, w.saw(probe_message));
        EXPECT_EQ(1, pair[0].asked);
        EXPECT_EQ(c.first_claims ? 0 : 1, pair[1].asked) << "nobody is asked after the first claim";
    }
}

// A COM failure from a handler or from the window itself never leaves the
// window procedure: it is traced like the window's own handlers trace one,
// and the message takes the default path.
TEST(window, a_com_error_in_a_handler_or_the_owner_stops_at_the_window_procedure)
{
    // 80004005 is E_FAIL in hexadecimal. The parameter types are spelled as in a 64-bit build, so
    // the text matches only there.
    const char* const traced =
        "__int64 __cdecl player_window::message_proc(struct HWND__ *,unsigned int,unsigned __int64,__int64) 80004005";
    for (bool handler_throws : {true, false}) {
        for (bool posted : {false, true}) {
            SCOPED_TRACE(std::string(handler_throws ? "handler" : "owner") + (posted ? ", posted" : ", sent"));
            // Both the handler and the owner are set to fail; the claim alone decides which one is
            // reached. A handler that does not claim lets the probe through to the owner.
            probe_handler handler(handler_throws, 21);
            handler.failure = E_FAIL;
            recording_window w;
            w.owner_failure = E_FAIL;
            w.attach(&handler);
            HWND h = w.make();
            ASSERT_NE(nullptr, h);

            // Starts after creation, so output from making the window is not counted.
            test_support::debug_capture capture;
            try {
                if (posted) {
                    ASSERT_TRUE(::PostMessageW(h, probe_message, 0, 0));
                    test_support::handle_waiting_messages(h);
                } else {
                    // Only a sent message hands its result back, so the default answer 0 is
                    // checked here and not for the posted one.
                    EXPECT_EQ(0, ::SendMessageW(h, probe_message, 0, 0));
                }
            } catch (const _com_error& e) {
                ADD_FAILURE() << "the error left the window procedure: " << std::hex << e.Error();
            }
            EXPECT_EQ((std::vector<std::string>{traced}), capture.lines());
            EXPECT_EQ(handler_throws ? 1 : 0, handler.received);
            EXPECT_EQ(!handler_throws, w.saw(probe_message));
        }
    }
}

TEST(window, without_handlers_every_message_reaches_the_owner)
{
    recording_window w;
    HWND h = w.make();
    ASSERT_NE(nullptr, h);
    EXPECT_TRUE(w.handlers.empty());
    EXPECT_EQ(11, ::SendMessageW(h, probe_message, 0, 0));
    ::SendMessageW(h, WM_NULL, 0, 0);
    EXPECT_TRUE(w.saw(WM_NULL));
    // The object is bound early enough to receive the very message that binds it.
    EXPECT_TRUE(w.saw(WM_NCCREATE));
    EXPECT_TRUE(w.saw(WM_CREATE));
}

// Every message sent to the windows of this thread, in order.
std::vector<std::pair<HWND, UINT>>* sent_log = nullptr;

// The hook runs before the window procedure gets a sent message, so it also logs those that never
// reach the object. A hook procedure has no context argument, hence the log's global pointer.
LRESULT CALLBACK log_sent(int code, WPARAM wparam, LPARAM lparam)
{
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && sent_log != nullptr) sent_log->push_back({sent->hwnd, sent->message});
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

TEST(window, messages_before_nccreate_go_to_the_default_procedure)
{
    std::vector<std::pair<HWND, UINT>> log;
    sent_log = &log;
    // With this thread's id and no module, the hook covers this thread alone and its procedure may
    // live in the test program.
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, log_sent, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    recording_window w;
    HWND h = w.make();
    ::UnhookWindowsHookEx(hook);
    sent_log = nullptr;
    ASSERT_NE(nullptr, h);

    // The system asked this window for its limits before WM_NCCREATE...
    int minmax = -1, nccreate = -1;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].first != h) continue;
        if (log[i].second == WM_GETMINMAXINFO && minmax < 0) minmax = static_cast<int>(i);
        if (log[i].second == WM_NCCREATE && nccreate < 0) nccreate = static_cast<int>(i);
    }
    ASSERT_GE(minmax, 0);
    ASSERT_GT(nccreate, minmax);
    // ...and that early message was answered without the object.
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), w.seen.front());
}

TEST(window, a_window_of_the_class_created_without_a_record_stays_unbound)
{
    recording_window owner;  // registers the class
    // The last argument is the creation parameter; null means WM_NCCREATE brings no object to
    // bind.
    HWND unbound = ::CreateWindowExW(0, window_class_name, L"unbound", WS_POPUP | WS_THICKFRAME, 0, 0, 120, 90,
                                     nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, unbound);
    EXPECT_EQ(0, ::GetWindowLongPtrW(unbound, 0));

    // The same starting values; whatever the default procedure does to
    // them, the routed answer must be the same, and the owner never sees it.
    MINMAXINFO routed, direct;
    // Filling every byte makes the memcmp meaningful for fields the default procedure leaves
    // alone.
    memset(&routed, 0x5a, sizeof(routed));
    memset(&direct, 0x5a, sizeof(direct));
    const size_t owner_seen = owner.seen.size();
    EXPECT_EQ(::DefWindowProcW(unbound, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&direct)),
              ::SendMessageW(unbound, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&routed)));
    EXPECT_EQ(0, memcmp(&direct, &routed, sizeof(routed)));
    EXPECT_EQ(owner_seen, owner.seen.size());
    EXPECT_EQ(0, ::SendMessageW(unbound, probe_message, 0, 0)) << "the default answer, not the owner's";
    EXPECT_FALSE(owner.saw(probe_message));
    ::DestroyWindow(unbound);
}

TEST(window, a_second_window_of_the_class_works_and_leaves_the_class_registered)
{
    {
        recording_window first;
        ASSERT_TRUE(first.class_registered);
        HWND h1 = first.make();
        ASSERT_NE(nullptr, h1);
        {
            ::SetLastError(0);
            recording_window second;
            // A failed registration is no error for the object: the class is already there and its
            // window can be created from it.
            EXPECT_FALSE(second.class_registered);
            EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS), ::GetLastError());
            second.owner_answer = 12;
            HWND h2 = second.make();
            ASSERT_NE(nullptr, h2);
            EXPECT_EQ(12, ::SendMessageW(h2, probe_message, 0, 0));
            EXPECT_EQ(11, ::SendMessageW(h1, probe_message, 0, 0));
        }
        EXPECT_TRUE(class_registered());
        EXPECT_EQ(11, ::SendMessageW(h1, probe_message, 0, 0));
    }
    // Windows refuses to unregister a class that still has windows, so first's window has to be
    // gone by then as well.
    EXPECT_FALSE(class_registered()) << "the object that registered the class unregisters it";
}

TEST(window, failed_creation_throws)
{
    struct failure_case {
        const char* name;
        BOOL accept;
        DWORD style;
    };
    // In the first row the system rejects the call on its own; in the second the object is reached
    // and refuses.
    const failure_case cases[] = {
        {"child without a parent", TRUE, WS_CHILD},
        {"WM_NCCREATE refused", FALSE, WS_POPUP},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_window w(c.accept);
        try {
            w.make(c.style);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("Could not create window", e.what());
        }
        // Must hold in the refused case too, where the object already received WM_NCCREATE for a
        // window that then went away.
        EXPECT_EQ(nullptr, w.handle);
    }
}

TEST(window, an_object_destroyed_before_its_window_takes_the_window_with_it)
{
    recording_window keeper;  // keeps the class registered
    HWND h = nullptr;
    {
        recording_window w;
        h = w.make();
        ASSERT_NE(nullptr, h);
    }
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_TRUE(class_registered());
}

} // namespace
