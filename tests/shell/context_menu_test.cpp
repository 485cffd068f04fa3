/*
 * Tests the context menu from its resource to the effect of its commands. The resource is checked
 * on a copy loaded for the purpose; the other menu tests work on the window's own menu, setting
 * the player's fields by hand, calling prepare_context_menu and reading back what is greyed,
 * marked or attached. The menu shows the player's state only as of the last such call, so each
 * change needs another one before it is read. Commands are sent straight to the window, and their
 * effect is read from the player's fields, its trace or the window itself.
 */
#include "shell/player_window_fixture.h"

#include "resource.h"
#include "shell/fake_filter.h"
#include "support/debug_capture.h"
#include "support/reference_count.h"

#include <string>
#include <vector>

namespace {

using shell_test::fake_filter;
using test_support::reference_count;

// Looks up by position because submenu titles and separators have no useful id. Text beyond 127
// characters would be cut.
std::wstring item_text(HMENU menu, UINT position)
{
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

UINT item_id(HMENU menu, UINT position)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID;
    ::GetMenuItemInfoW(menu, position, TRUE, &info);
    return info.wID;
}

// For a missing item GetMenuState returns all bits set, so the expectation fails and the result is
// true. The default search by command also looks into submenus; a submenu's own title has to be
// asked for by position.
bool greyed(HMENU menu, UINT item, UINT by = MF_BYCOMMAND)
{
    const UINT state = ::GetMenuState(menu, item, by);
    EXPECT_NE(static_cast<UINT>(-1), state) << "no item " << item;
    return (state & MF_GRAYED) != 0;
}

struct radio_mark {
    bool checked;
    bool radio;
};

radio_mark mark_of(HMENU menu, UINT id)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    // The check is a state bit and the round mark is a type bit, so both have to be requested for
    // the two results to be filled.
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    EXPECT_TRUE(::GetMenuItemInfoW(menu, id, FALSE, &info)) << id;
    return radio_mark{(info.fState & MFS_CHECKED) != 0, (info.fType & MFT_RADIOCHECK) != 0};
}

TEST(context_menu_resource, holds_the_items_in_order)
{
    struct entry {
        int popup;  // -1: the popup itself, else the position of a submenu in it
        UINT position;
        UINT id;
        const wchar_t* text;
    };
    // An id of 0 means that the id is not compared, as for the titles of real submenus. The row
    // {4, 12, ...} is the item at position 12 in the submenu at position 4. Positions 4 and 11 are
    // absent there because they are separators, which are checked on their own: 16 rows and 2
    // separators make the 18 items counted below.
    const entry entries[] = {
        {-1, 0, 32777, L"&Open File...\tCtrl+O"},
        {-1, 1, 32781, L"Open &URL...\tCtrl+U"},
        {-1, 2, 0, L"&Play"},
        {-1, 3, 0, L"Play &Mode"},
        {-1, 4, 0, L"&Size"},
        {-1, 5, 65535, L"&Filters"},
        {-1, 6, 32776, L"&Close File\tCtrl+W"},
        {-1, 7, 105, L"E&xit"},
        {2, 0, 32774, L"&Play/Pause\tSpace"},
        {2, 1, 32779, L"P&lay"},
        {2, 2, 32775, L"&Stop"},
        {3, 0, 32799, L"&Normal"},
        {3, 1, 32800, L"Repeat &All"},
        {3, 2, 32801, L"Repeat &Track"},
        {3, 3, 32802, L"&Shuffle"},
        {4, 0, 32816, L"&50%\tAlt+1"},
        {4, 1, 32817, L"&100%\tAlt+2"},
        {4, 2, 32818, L"&200%\tAlt+3"},
        {4, 3, 32819, L"&Free\tAlt+4"},
        {4, 5, 32820, L"&Original AR\tShift+1"},
        {4, 6, 32821, L"4:3\tShift+2"},
        {4, 7, 32822, L"14:9\tShift+3"},
        {4, 8, 32823, L"16:9\tShift+4"},
        {4, 9, 32824, L"1.85:1\tShift+5"},
        {4, 10, 32825, L"2.40:1\tShift+6"},
        {4, 12, 32840, L"&No Letterboxing\tCtrl+1"},
        {4, 13, 32841, L"4:3 Original\tCtrl+2"},
        {4, 14, 32842, L"14:9 Original\tCtrl+3"},
        {4, 15, 32843, L"16:9 Original\tCtrl+4"},
        {4, 16, 32844, L"1.85:1 Original\tCtrl+5"},
        {4, 17, 32845, L"2.40:1 Original\tCtrl+6"},
    };
    // A fresh copy from the resource, so nothing that prepare_context_menu does to the window's
    // menu shows up here.
    HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(109));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(L"Dummy Popup", item_text(menu, 0));
    HMENU popup = ::GetSubMenu(menu, 0);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(8, ::GetMenuItemCount(popup));
    EXPECT_EQ(3, ::GetMenuItemCount(::GetSubMenu(popup, 2)));
    EXPECT_EQ(4, ::GetMenuItemCount(::GetSubMenu(popup, 3)));
    EXPECT_EQ(18, ::GetMenuItemCount(::GetSubMenu(popup, 4)));
    EXPECT_EQ(nullptr, ::GetSubMenu(popup, 5)) << "a plain item in the resource";
    for (UINT separator : {4u, 11u}) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        ::GetMenuItemInfoW(::GetSubMenu(popup, 4), separator, TRUE, &info);
        EXPECT_TRUE(info.fType & MFT_SEPARATOR) << separator;
    }
    for (const entry& e : entries) {
        // A negative popup selects the outer menu, and any other value is the position of the
        // submenu to look in.
        HMENU m = e.popup < 0 ? popup : ::GetSubMenu(popup, e.popup);
        ASSERT_NE(nullptr, m);
        SCOPED_TRACE(testing::Message() << e.popup << "/" << e.position);
        EXPECT_EQ(e.text, item_text(m, e.position));
        if (e.id != 0) {
            EXPECT_EQ(e.id, item_id(m, e.position));
        }
    }
    ::DestroyMenu(menu);
}

class context_menu_test : public shell_test::player_window_test {
protected:
    context_menu_test() : popup(::GetSubMenu(main.context_menu, 0)) {}
    // Derived destructors run first, so a state that a test wrote by hand is back to unloaded
    // before the base fixture is destroyed.
    ~context_menu_test() override { player.state = player_state::unloaded; }

public:
    // The submenus are found by the positions that the resource test pins down; moving an item in
    // the resource means changing these numbers too.
    HMENU play() const { return ::GetSubMenu(popup, 2); }
    HMENU mode() const { return ::GetSubMenu(popup, 3); }
    HMENU size() const { return ::GetSubMenu(popup, 4); }

    HMENU popup;
};

TEST_F(context_menu_test, with_nothing_loaded_only_opening_modes_and_exit_are_enabled)
{
    ASSERT_NE(nullptr, popup);
    main.prepare_context_menu(popup);
    EXPECT_FALSE(greyed(popup, ID_OPEN_FILE));
    EXPECT_TRUE(greyed(popup, ID_OPEN_URL));
    EXPECT_TRUE(greyed(popup, 2, MF_BYPOSITION)) << "&Play";
    EXPECT_TRUE(greyed(popup, ID_CLOSE_FILE));
    EXPECT_TRUE(greyed(popup, filters_position, MF_BYPOSITION)) << "&Filters";
    // With nothing loaded the item must have no submenu at all, not merely an empty or greyed one.
    EXPECT_EQ(nullptr, ::GetSubMenu(popup, filters_position));
    EXPECT_FALSE(greyed(popup, 3, MF_BYPOSITION));
    EXPECT_FALSE(greyed(popup, 4, MF_BYPOSITION));
    EXPECT_FALSE(greyed(popup, IDM_EXIT));
    for (UINT id : {ID_MODE_NORMAL, ID_MODE_REPEAT_ALL, ID_MODE_REPEAT_TRACK}) EXPECT_FALSE(greyed(mode(), id)) << id;
    EXPECT_TRUE(greyed(mode(), ID_MODE_SHUFFLE));
    // The ids in this range are not continuous, for example between 32825 and 32840. GetMenuState
    // is asked first because greyed reports a missing id as a failure.
    for (UINT id = ID_ZOOM_50; id <= ID_LETTERBOX_2_40; ++id)
        if (::GetMenuState(size(), id, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
            EXPECT_FALSE(greyed(size(), id)) << id;
        }
}

TEST_F(context_menu_test, a_loaded_player_enables_what_its_state_permits)
{
    struct state_case {
        player_state state;
        bool play;
        bool play_pause;
        bool stop;
    };
    // The three flags say what must be enabled, so they are negated when compared with greyed. In
    // the stopped state only Stop is greyed.
    const state_case cases[] = {
        {player_state::stopped, true, true, false},
        {player_state::paused, true, true, true},
        {player_state::playing, true, true, true},
    };
    for (const state_case& c : cases) {
        SCOPED_TRACE(state_name(c.state));
        // Only the field is written, no medium is opened: the menu has to follow the state alone.
        player.state = c.state;
        main.prepare_context_menu(popup);
        EXPECT_FALSE(greyed(popup, 2, MF_BYPOSITION)) << "&Play";
        EXPECT_EQ(!c.play, greyed(play(), ID_PLAY));
        EXPECT_EQ(!c.play_pause, greyed(play(), ID_PLAY_PAUSE));
        EXPECT_EQ(!c.stop, greyed(play(), ID_STOP));
        EXPECT_FALSE(greyed(popup, ID_CLOSE_FILE));
        EXPECT_FALSE(greyed(popup, filters_position, MF_BYPOSITION));
        // The submenu attached must be the very menu that the window keeps, not a copy of it.
        EXPECT_EQ(main.filters_menu, ::GetSubMenu(popup, filters_position));
        EXPECT_FALSE(greyed(popup, ID_OPEN_FILE));
        EXPECT_TRUE(greyed(popup, ID_OPEN_URL));
        EXPECT_TRUE(greyed(mode(), ID_MODE_SHUFFLE));
        EXPECT_FALSE(greyed(popup, IDM_EXIT));
    }
    // Back to nothing loaded: the submenu is detached again.
    player.state = player_state::unloaded;
    main.prepare_context_menu(popup);
    EXPECT_EQ(nullptr, ::GetSubMenu(popup, filters_position));
    EXPECT_TRUE(greyed(popup, 2, MF_BYPOSITION));
}

TEST_F(context_menu_test, the_radio_marks_follow_the_modes)
{
    // Ties a mode field of the player to the submenu that shows it and to the first and last
    // command id of its group. The ids within a group must be continuous, since the loops below
    // step through them one by one.
    struct group {
        const char* name;
        std::int32_t tolvik::*member;
        HMENU (context_menu_test::*menu)() const;
        int first;
        int last;
    };
    const group groups[] = {
        {"play mode", &tolvik::play_mode, &context_menu_test::mode, ID_MODE_NORMAL, ID_MODE_SHUFFLE},
        {"zoom", &tolvik::zoom_mode, &context_menu_test::size, ID_ZOOM_50, ID_ZOOM_FREE},
        {"aspect", &tolvik::aspect_mode, &context_menu_test::size, ID_ASPECT_ORIGINAL, ID_ASPECT_2_40},
        {"letterbox", &tolvik::letterbox_mode, &context_menu_test::size, ID_LETTERBOX_NONE, ID_LETTERBOX_2_40},
    };
    for (const group& g : groups) {
        const std::int32_t saved = player.*g.member;
        for (int chosen = g.first; chosen <= g.last; ++chosen) {
            SCOPED_TRACE(testing::Message() << g.name << " " << chosen);
            // The mode fields hold command ids, so the id of the chosen item is itself the value
            // to store. With the aspect set to ID_ASPECT_4_3, that item alone of the six in its
            // group must be checked.
            player.*g.member = chosen;
            main.prepare_context_menu(popup);
            HMENU menu = (this->*g.menu)();
            for (int id = g.first; id <= g.last; ++id) {
                const radio_mark mark = mark_of(menu, id);
                EXPECT_EQ(id == chosen, mark.checked) << id;
                // The round mark is required only on the checked item; for the others the type is
                // left open.
                if (id == chosen) {
                    EXPECT_TRUE(mark.radio) << id;
                }
            }
        }
        // Each group puts its mode back, so the next one starts from the values the fixture had.
        player.*g.member = saved;
    }
}

TEST_F(context_menu_test, mode_commands_store_their_id_and_move_the_mark)
{
    struct command_case {
        int id;
        std::int32_t tolvik::*member;
    };
    // Shuffle is greyed in the menu, yet a command sent directly to the window does not pass
    // through the menu and is still stored.
    const command_case cases[] = {
        {ID_MODE_REPEAT_TRACK, &tolvik::play_mode},  {ID_MODE_SHUFFLE, &tolvik::play_mode},
        {ID_MODE_NORMAL, &tolvik::play_mode},        {ID_ZOOM_200, &tolvik::zoom_mode},
        {ID_ZOOM_FREE, &tolvik::zoom_mode},          {ID_ASPECT_16_9, &tolvik::aspect_mode},
        {ID_ASPECT_2_40, &tolvik::aspect_mode},      {ID_LETTERBOX_1_85, &tolvik::letterbox_mode},
        {ID_LETTERBOX_2_40, &tolvik::letterbox_mode},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.id);
        ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(c.id, player.*c.member);
        main.prepare_context_menu(popup);
        // Only the play modes are in the mode submenu; zoom, aspect and letterbox share the size
        // submenu.
        HMENU menu = c.member == &tolvik::play_mode ? mode() : size();
        EXPECT_TRUE(mark_of(menu, c.id).checked);
    }
    // The 2.40:1 aspect command leaves the letterbox mode alone.
    const std::int32_t letterbox = player.letterbox_mode;
    ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(32825, 1), 0);
    // The command was sent with 1 in its high word, as an accelerator sends it, and 32825 is the
    // id that Ctrl+6 is listed with.
    EXPECT_EQ(32825, player.aspect_mode);
    EXPECT_EQ(letterbox, player.letterbox_mode);
}

TEST_F(context_menu_test, the_filters_submenu_lists_the_graph_and_greys_filters_without_pages)
{
    fake_filter* with_pages = new fake_filter(L"Filter with pages", true);
    fake_filter* without_pages = new fake_filter(L"Filter without pages", false);
    // These take references of their own, so the raw pointers can still be used after the graph
    // has let go of the filters.
    IBaseFilterPtr hold_with(with_pages), hold_without(without_pages);
    ASSERT_EQ(S_OK, player.graph->AddFilter(with_pages, L"Filter with pages"));
    ASSERT_EQ(S_OK, player.graph->AddFilter(without_pages, L"Filter without pages"));
    // The graph's own enumeration order is the menu's order.
    std::vector<std::wstring> expected;
    {
        IEnumFiltersPtr filters;
        ASSERT_EQ(S_OK, player.graph->EnumFilters(&filters));
        IBaseFilter* f = nullptr;
        while (filters->Next(1, &f, nullptr) == S_OK) {
            FILTER_INFO info = {};
            f->QueryFilterInfo(&info);
            // QueryFilterInfo hands out a reference to the graph along with the name, and Next one
            // to the filter. Both have to be given back, or the objects would outlive the test.
            if (info.pGraph) info.pGraph->Release();
            expected.push_back(info.achName);
            f->Release();
        }
    }
    ASSERT_EQ(2u, expected.size());
    // Counted once the enumeration above has released everything, so that the comparison after the
    // menu has been built twice shows only what the menu code kept.
    const ULONG graph_references = reference_count(player.graph);
    const ULONG filter_references = reference_count(static_cast<IBaseFilter*>(with_pages));

    player.state = player_state::stopped;
    for (int opening = 0; opening < 2; ++opening) {  // rebuilt, not appended to
        SCOPED_TRACE(opening);
        main.prepare_context_menu(popup);
        HMENU filters = ::GetSubMenu(popup, filters_position);
        ASSERT_EQ(main.filters_menu, filters);
        ASSERT_EQ(2, ::GetMenuItemCount(filters));
        // Entry n takes the id first_filter_command + n, so the second filter has
        // first_filter_command + 1. This is how a command later finds its filter by index.
        for (UINT n = 0; n < 2; ++n) {
            EXPECT_EQ(expected[n], item_text(filters, n));
            EXPECT_EQ(static_cast<UINT>(first_filter_command) + n, item_id(filters, n));
            EXPECT_EQ(expected[n] == L"Filter without pages", greyed(filters, n, MF_BYPOSITION)) << n;
        }
    }
    // The menu may keep names and ids but no references: after two openings both counts must be
    // where they began.
    EXPECT_EQ(graph_references, reference_count(player.graph));
    EXPECT_EQ(filter_references, reference_count(static_cast<IBaseFilter*>(with_pages)));

    player.state = player_state::unloaded;
    main.prepare_context_menu(popup);
    // Going back to unloaded must empty the filters menu as well as detach it, so no entry is left
    // for a filter that may be gone.
    EXPECT_EQ(0, ::GetMenuItemCount(main.filters_menu));
    EXPECT_EQ(nullptr, ::GetSubMenu(popup, filters_position));

    player.graph->RemoveFilter(with_pages);
    player.graph->RemoveFilter(without_pages);
}

TEST_F(context_menu_test, listing_the_filters_gives_each_with_one_reference)
{
    // A graph without filters gives an empty list, which is not an error; a missing graph, tried
    // at the end, is.
    EXPECT_TRUE(player.list_filters().empty());
    fake_filter* first = new fake_filter(L"first", false);
    fake_filter* second = new fake_filter(L"second", true);
    IBaseFilterPtr hold_first(first), hold_second(second);
    ASSERT_EQ(S_OK, player.graph->AddFilter(first, L"first"));
    ASSERT_EQ(S_OK, player.graph->AddFilter(second, L"second"));
    const ULONG before = reference_count(static_cast<IBaseFilter*>(first));
    {
        const std::vector<IBaseFilterPtr> filters = player.list_filters();
        ASSERT_EQ(2u, filters.size());
        // The vector accounts for exactly one more reference, and the count must fall back once
        // the vector leaves its scope.
        EXPECT_EQ(before + 1, reference_count(static_cast<IBaseFilter*>(first)));
        // The order of the list is not assumed; it is enough that one of the two entries is this
        // filter.
        EXPECT_TRUE(filters[0].GetInterfacePtr() == static_cast<IBaseFilter*>(first) ||
                    filters[1].GetInterfacePtr() == static_cast<IBaseFilter*>(first));
    }
    EXPECT_EQ(before, reference_count(static_cast<IBaseFilter*>(first)));
    player.graph->RemoveFilter(first);
    player.graph->RemoveFilter(second);

    // This pointer keeps the graph alive while the player's own is null, and it is put back at the
    // end because the fixture still has to tear down a complete player.
    IFilterGraph2Ptr graph = player.graph;
    player.graph = nullptr;
    try {
        // This call must throw, which skips the failure line after it; returning an empty list
        // would be reported.
        player.list_filters();
        ADD_FAILURE() << "no error without a graph";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_POINTER, e.Error());
    }
    player.graph = graph;
}

// Closes the property frame that a filter command opens, noting its caption.
std::wstring* frame_caption = nullptr;

// Runs as a timer callback on the thread that owns the frame, which DestroyWindow requires. If the
// frame is not visible yet, nothing happens and the next tick looks again.
void CALLBACK close_property_frame(HWND, UINT, UINT_PTR timer, DWORD)
{
    struct finder {
        static BOOL CALLBACK visit(HWND w, LPARAM)
        {
            wchar_t name[64] = {};
            ::GetClassNameW(w, name, 64);
            // #32770 is the window class of system dialogs. Returning TRUE goes on to the next
            // window of the thread.
            if (std::wstring(name) != L"#32770" || !::IsWindowVisible(w)) return TRUE;
            wchar_t caption[256] = {};
            ::GetWindowTextW(w, caption, 256);
            if (frame_caption != nullptr) *frame_caption = caption;
            // A sheet without pages cannot be cancelled; take it down.
            ::DestroyWindow(w);
            // Stops the enumeration, so at most one dialog is taken down per tick.
            return FALSE;
        }
    };
    ::EnumThreadWindows(::GetCurrentThreadId(), &finder::visit, 0);
    (void)timer;
}

TEST_F(context_menu_test, a_filter_command_shows_only_the_pages_of_an_existing_filter_that_has_them)
{
    fake_filter* with_pages = new fake_filter(L"Paged", true);
    fake_filter* without_pages = new fake_filter(L"Plain", false);
    IBaseFilterPtr hold_with(with_pages), hold_without(without_pages);
    ASSERT_EQ(S_OK, player.graph->AddFilter(with_pages, L"Paged"));
    ASSERT_EQ(S_OK, player.graph->AddFilter(without_pages, L"Plain"));
    const std::vector<IBaseFilterPtr> listed = player.list_filters();
    ASSERT_EQ(2u, listed.size());
    // The graph decides the order, so the index of the filter with pages is looked up; with two
    // filters the other index is 1 minus it.
    const unsigned int paged = listed[0].GetInterfacePtr() == static_cast<IBaseFilter*>(with_pages) ? 0 : 1;
    const unsigned int plain = 1 - paged;
    // The list above still holds its references here and at the comparison near the end, so they
    // cancel out.
    const ULONG filter_references = reference_count(static_cast<IBaseFilter*>(with_pages));

    test_support::debug_capture capture;
    // Beyond the graph (as after a rebuild with fewer filters), or below the
    // first filter id: nothing is shown, nothing is traced.
    EXPECT_FALSE(main.show_filter_properties(2));
    // As an unsigned index, one below zero wraps round to this value, so a single upper bound
    // check could refuse it along with 2.
    EXPECT_FALSE(main.show_filter_properties(0xFFFFFFFFu));
    ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(first_filter_command + 2, 0), 0);
    ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(1100, 0), 0);
    EXPECT_FALSE(main.show_filter_properties(plain));
    // The refused calls must not have reached the filter with pages by mistake either.
    EXPECT_EQ(0, with_pages->pages_asked);
    EXPECT_TRUE(capture.lines().empty());

    std::wstring caption;
    frame_caption = &caption;
    // Started before the frame is opened, because the call that opens it is still running while
    // the frame is up, and it is the callback that takes the frame down.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, close_property_frame);
    EXPECT_TRUE(main.show_filter_properties(paged));
    ::KillTimer(nullptr, timer);
    // The caption is a local string, so the shared pointer to it is cleared before the string goes
    // out of scope.
    frame_caption = nullptr;
    EXPECT_EQ(1, with_pages->pages_asked);
    // The filter's name is the frame's caption (the system may add words around it).
    EXPECT_NE(std::wstring::npos, caption.find(L"Paged")) << "caption: " << testing::PrintToString(caption);
    EXPECT_EQ(filter_references, reference_count(static_cast<IBaseFilter*>(with_pages)));
    EXPECT_TRUE(capture.lines().empty());

    player.graph->RemoveFilter(with_pages);
    player.graph->RemoveFilter(without_pages);
}

TEST_F(context_menu_test, transport_commands_post_their_events)
{
    struct command_case {
        int id;
        const char* posting;
    };
    // With nothing loaded these events have no lasting effect, so the trace is the evidence that
    // each command posted the right one.
    const command_case cases[] = {
        {ID_PLAY_PAUSE, "posting pause (402)"}, {ID_PLAY, "posting play (403)"},
        {ID_STOP, "posting stop (401)"},        {ID_NEXT, "posting next (407)"},
        {ID_PREVIOUS, "posting previous (406)"},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.id);
        test_support::debug_capture capture;
        ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_TRUE(capture.contains_line(c.posting));
        // The queue is first in, first out: once this send returns, the
        // posted event has been dealt with too.
        player.send_event(player_event::rwnd);
        // The stop command posts its event and does not send it, so even in that case no line
        // about sending stop may appear.
        EXPECT_EQ(-1, test_support::find_line(capture.lines(), "sending stop (401)"));
        EXPECT_TRUE(player.state == player_state::unloaded);
    }
}

TEST_F(context_menu_test, close_file_with_nothing_loaded_still_sends_stop_and_unload)
{
    // With a list left from before, and with none at all: both events are sent.
    for (const bool with_list : {true, false}) {
        SCOPED_TRACE(with_list ? "an entry in the list" : "an empty list");
        ::SetWindowTextW(handle, L"clip.avi");
        // Only puts an entry in the list; the player stays unloaded, so both events are refused in
        // either round.
        if (with_list) player.add_file(L"Z:\\clip.avi");
        test_support::debug_capture capture;
        ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(ID_CLOSE_FILE, 1), 0);
        const std::vector<std::string> lines = capture.lines();
        const int sending_stop = test_support::find_line(lines, "sending stop (401)");
        const int refused_stop = test_support::find_line(lines, "the event stop is not permitted in state unloaded");
        const int sent_stop = test_support::find_line(lines, "sent stop (401)");
        const int sending_unload = test_support::find_line(lines, "sending unload (404)");
        const int refused_unload = test_support::find_line(lines, "the event unload is not permitted in state unloaded");
        const int sent_unload = test_support::find_line(lines, "sent unload (404)");
        // A line that is not found gives -1. Once the first index is known to be valid, the chain
        // of comparisons also proves that the others were found, since -1 could not be greater
        // than the one before it.
        ASSERT_NE(-1, sending_stop);
        EXPECT_LT(sending_stop, refused_stop);
        EXPECT_LT(refused_stop, sent_stop);
        EXPECT_LT(sent_stop, sending_unload);
        EXPECT_LT(sending_unload, refused_unload);
        EXPECT_LT(refused_unload, sent_unload);
        EXPECT_TRUE(player.playlist.empty());
        wchar_t text[128] = {};
        ::GetWindowTextW(handle, text, 128);
        // The window text was set to clip.avi above, so equality shows that closing put the title
        // back even though nothing was loaded.
        EXPECT_EQ(main.title, text);
    }
}

TEST_F(context_menu_test, exit_destroys_the_window_and_ends_the_loop)
{
    ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    EXPECT_FALSE(::IsWindow(handle));
    MSG message;
    // Fetching WM_QUIT also takes it out of the thread's queue, so it cannot end a message loop in
    // a later test.
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, message.wParam);
}

} // namespace
