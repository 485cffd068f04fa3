#include "shell/drop_target.h"

#include "shell/fake_filter.h"
#include "shell/hdrop_data_object.h"
#include "shell/player_window_fixture.h"
#include "support/debug_capture.h"
#include "support/reference_count.h"
#include "support/test_media.h"
#include "utility/scope_guard.h"

#include <string>
#include <vector>

namespace {

using shell_test::hdrop_data_object;
using test_support::reference_count;

// A file and a directory of the test's own in the temporary directory.
class scratch_paths {
public:
    scratch_paths()
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes that run at the same time from sharing, and
        // deleting, one another's files.
        const std::wstring base = std::wstring(temp) + L"tolvik-drop-" + std::to_wstring(::GetCurrentProcessId());
        directory = base + L"-folder";
        file = base + L"-clip.avi";
        second = base + L"-other.avi";
        missing = base + L"-missing.avi";
        ::CreateDirectoryW(directory.c_str(), nullptr);
        // Empty files are enough, since the acceptance tests need a path that exists, not one that
        // plays. The handle is closed at once so that the destructor can delete the file.
        for (const std::wstring& f : {file, second}) {
            HANDLE h = ::CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ::CloseHandle(h);
        }
        ::DeleteFileW(missing.c_str());
    }
    ~scratch_paths()
    {
        ::DeleteFileW(file.c_str());
        ::DeleteFileW(second.c_str());
        ::RemoveDirectoryW(directory.c_str());
    }
    std::wstring directory, file, second, missing;
};

class drop_target_test : public shell_test::loading_window_test {
protected:
    // This target is separate from the one the window registered in main.drop, so calls on it
    // don't pass through OLE.
    drop_target_test() : target(new player_window::drop_target(&main)) {}

    IDropTargetPtr target;
    scratch_paths paths;
};

TEST_F(drop_target_test, answers_for_its_interfaces_only)
{
    // A raw pointer rather than a smart one: the exact counts below include just the references
    // taken here.
    player_window::drop_target* object = new player_window::drop_target(&main);
    EXPECT_EQ(0, object->ref_count);
    EXPECT_EQ(&main, object->window);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), object->effect);
    EXPECT_EQ(1u, object->AddRef());

    void* result = reinterpret_cast<void*>(1);
    EXPECT_EQ(S_OK, object->QueryInterface(IID_IDropTarget, &result));
    EXPECT_EQ(static_cast<IDropTarget*>(object), result);
    EXPECT_EQ(S_OK, object->QueryInterface(IID_IUnknown, &result));
    EXPECT_EQ(static_cast<IDropTarget*>(object), result);
    EXPECT_EQ(3, object->ref_count);
    // The result still holds the object from the call before, so the null checked next must have
    // been written by the failing call.
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(IID_IDataObject, &result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(E_POINTER, object->QueryInterface(IID_IDropTarget, nullptr));
    // One AddRef and two successful queries make 3; the two failed queries added nothing.
    EXPECT_EQ(3, object->ref_count);
    EXPECT_EQ(2u, object->Release());
    EXPECT_EQ(1u, object->Release());
    EXPECT_EQ(0u, object->Release());  // deletes itself
}

TEST_F(drop_target_test, the_window_holds_one_reference_besides_the_registration)
{
    // GetInterfacePtr lends the pointer without a reference, so it doesn't disturb the count
    // checked below.
    player_window::drop_target* registered = static_cast<player_window::drop_target*>(main.drop.GetInterfacePtr());
    ASSERT_NE(nullptr, registered);
    EXPECT_EQ(&main, registered->window);
    // The window's pointer plus whatever the registration keeps; revoking
    // leaves only the window's.
    ASSERT_EQ(S_OK, ::RevokeDragDrop(handle));
    EXPECT_EQ(1u, reference_count(main.drop));
    // Puts the registration back, so the window is left as the test found it.
    ASSERT_EQ(S_OK, ::RegisterDragDrop(handle, main.drop));
}

TEST_F(drop_target_test, accepts_existing_files_and_folders_and_nothing_else)
{
    struct drop_case {
        const char* name;
        std::vector<std::wstring> files;
        bool hdrop;
        DWORD allowed;
        DWORD expected;
    };
    const drop_case cases[] = {
        {"one existing file", {paths.file}, true, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_COPY},
        {"one existing file, copy only", {paths.file}, true, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"one existing file, copying not allowed", {paths.file}, true, DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {"a folder", {paths.directory}, true, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"two files", {paths.file, paths.second}, true, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"a file and a folder", {paths.file, paths.directory}, true, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"a path that does not exist", {paths.missing}, true, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {"a file and a path that does not exist", {paths.file, paths.missing}, true, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {"no files", {}, true, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {"no CF_HDROP", {paths.file}, false, DROPEFFECT_COPY, DROPEFFECT_NONE},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(c.name);
        hdrop_data_object* data = new hdrop_data_object(c.files, c.hdrop);
        IDataObjectPtr hold(data);
        const ULONG references = reference_count(data);

        DWORD effect = c.allowed;
        EXPECT_EQ(S_OK, target->DragEnter(data, MK_LBUTTON, POINTL{200, 200}, &effect));
        EXPECT_EQ(c.expected, effect);
        // Moving over the window changes nothing, whatever the keys.
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON | MK_CONTROL, POINTL{250, 230}, &effect));
        EXPECT_EQ(c.expected, effect);
        EXPECT_EQ(references, reference_count(data));

        EXPECT_EQ(S_OK, target->DragLeave());
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON, POINTL{250, 230}, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    }
}

TEST_F(drop_target_test, the_dropped_paths_are_the_files_of_the_data_in_order)
{
    EXPECT_EQ(std::vector<std::wstring>{paths.file}, dropped_paths(new hdrop_data_object({paths.file})));
    EXPECT_EQ((std::vector<std::wstring>{paths.second, paths.file, paths.directory}),
              dropped_paths(new hdrop_data_object({paths.second, paths.file, paths.directory})));
    EXPECT_TRUE(dropped_paths(new hdrop_data_object({paths.file}, false)).empty());
    EXPECT_TRUE(dropped_paths(nullptr).empty());
    // Not checked for existence here: that is the acceptance rule's job.
    EXPECT_EQ(std::vector<std::wstring>{paths.missing}, dropped_paths(new hdrop_data_object({paths.missing})));
    const std::wstring long_path = L"\\\\?\\" + paths.directory + L"\\" + std::wstring(2000, L'n') + L".avi";
    EXPECT_EQ(std::vector<std::wstring>{long_path}, dropped_paths(new hdrop_data_object({long_path})));
    EXPECT_FALSE(accepts_drop(new hdrop_data_object({long_path})));
    EXPECT_TRUE(accepts_drop(new hdrop_data_object({paths.file})));
    EXPECT_TRUE(accepts_drop(new hdrop_data_object({paths.directory})));
}

TEST_F(drop_target_test, dropping_one_file_opens_it)
{
    // Has to exist before the drop, or the line logged while loading would be missed.
    test_support::debug_capture capture;
    const std::wstring clip = test_support::media_path(L"clip_640x480_25.avi");
    hdrop_data_object* data = new hdrop_data_object({clip});
    IDataObjectPtr hold(data);
    const ULONG references = reference_count(data);
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(S_OK, target->DragEnter(data, MK_LBUTTON, POINTL{200, 200}, &effect));
    ASSERT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, target->Drop(data, 0, POINTL{200, 200}, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    // Enter and drop together must give back whatever references they took.
    EXPECT_EQ(references, reference_count(data));

    ASSERT_EQ(1u, player.playlist.size());
    EXPECT_EQ(clip, player.playlist.front());
    wchar_t text[MAX_PATH] = {};
    ::GetWindowTextW(handle, text, MAX_PATH);
    // The title shows the file name without its folder.
    EXPECT_STREQ(L"clip_640x480_25.avi", text);
    EXPECT_TRUE(capture.contains_line("posting load (400)"));
}

TEST_F(drop_target_test, dropping_files_and_folders_makes_them_the_playlist_in_order)
{
    const std::wstring first = test_support::media_path(L"short_b.avi");
    const std::wstring second = test_support::media_path(L"short_a.avi");
    // A folder of media files (empty ones: only the list is looked at),
    // a file of another kind and a subfolder.
    for (const wchar_t* name : {L"clip 10.avi", L"clip 2.AVI", L"notes.txt"}) {
        const std::wstring file = paths.directory + L"\\" + name;
        ::CloseHandle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    const std::wstring sub = paths.directory + L"\\sub.avi";
    ::CreateDirectoryW(sub.c_str(), nullptr);
    utility::scope_guard tidy([&] {
        for (const wchar_t* name : {L"clip 10.avi", L"clip 2.AVI", L"notes.txt"})
            ::DeleteFileW((paths.directory + L"\\" + name).c_str());
        ::RemoveDirectoryW(sub.c_str());
    });

    struct open_case {
        const char* name;
        std::vector<std::wstring> dropped;
        std::vector<std::wstring> playlist;
    };
    const open_case cases[] = {
        {"two files", {first, second}, {first, second}},
        {"a file and a folder",
         {second, paths.directory},
         {second, paths.directory + L"\\clip 2.AVI", paths.directory + L"\\clip 10.avi"}},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        IDataObjectPtr data(new hdrop_data_object(c.dropped));
        DWORD effect = DROPEFFECT_COPY;
        ASSERT_EQ(S_OK, target->DragEnter(data, MK_LBUTTON, POINTL{200, 200}, &effect));
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(S_OK, target->Drop(data, 0, POINTL{200, 200}, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
        // Once the load the drop before queued has ended.
        auto playlist = [&] { return std::vector<std::wstring>(player.playlist.begin(), player.playlist.end()); };
        test_support::pump_until([&] { return playlist() == c.playlist; }, std::chrono::seconds(15));
        EXPECT_EQ(c.playlist, playlist());
        EXPECT_EQ(c.playlist.front(), *player.playlist_position);
        wchar_t text[MAX_PATH] = {};
        ::GetWindowTextW(handle, text, MAX_PATH);
        EXPECT_EQ(c.playlist.front().substr(c.playlist.front().rfind(L'\\') + 1), text);
    }
    player.unload_all();
}

TEST_F(drop_target_test, dropping_anything_else_opens_nothing)
{
    // The empty folder is taken, and gives nothing to open.
    const std::vector<std::vector<std::wstring>> refused = {
        {paths.missing}, {paths.file, paths.missing}, {paths.directory}};
    for (const std::vector<std::wstring>& files : refused) {
        SCOPED_TRACE(testing::PrintToString(files.size()));
        test_support::debug_capture capture;
        IDataObjectPtr data(new hdrop_data_object(files));
        DWORD effect = DROPEFFECT_COPY;
        target->DragEnter(data, MK_LBUTTON, POINTL{200, 200}, &effect);
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(S_OK, target->Drop(data, 0, POINTL{200, 200}, &effect));
        if (files.front() != paths.directory) EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
        EXPECT_TRUE(player.playlist.empty());
        EXPECT_EQ(-1, test_support::find_line(capture.lines(), "posting load (400)"));
        wchar_t text[MAX_PATH] = {};
        ::GetWindowTextW(handle, text, MAX_PATH);
        EXPECT_EQ(main.title, text);
    }
}

} // namespace
