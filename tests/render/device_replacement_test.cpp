#include "render/device_replacement.h"
#include "render/device_status.h"
#include "utility/com_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One entry per call, in the order the calls were made.
typedef std::vector<std::string> journal;

// Stands for the presenter.
class recording_handler : public device_loss_handler {
public:
    // The journal is held by reference, so entries from the presenter, the scene and the callbacks
    // interleave in true call order. It must outlive this object.
    explicit recording_handler(journal& j) : log(j) {}
    void on_device_lost() override { log.push_back("presenter lost"); }
    void on_device_reset(IDirect3DDevice9* device) override
    {
        log.push_back("presenter reset");
        // Kept so that a test can see which device was handed over; it stays null if no reset
        // arrives.
        reset_device = device;
    }
    journal& log;
    IDirect3DDevice9* reset_device = nullptr;
};

// Stands for the scene.
class recording_object : public direct3d_object {
public:
    explicit recording_object(journal& j) : log(j) {}
    HRESULT create_device_objects(IDirect3DDevice9*) override { return note("create"); }
    HRESULT restore_device_objects() override { return note("restore"); }
    HRESULT invalidate_device_objects() override { return note("invalidate"); }
    HRESULT delete_device_objects() override
    {
        log.push_back("delete");
        return delete_result;
    }
    // Only "invalidate" has a result that can be set here; create and restore succeed. They still
    // leave entries, so a call to either from replace_device would break the expected journals,
    // none of which contains them.
    HRESULT note(const char* what)
    {
        log.push_back(what);
        return std::string(what) == "invalidate" ? invalidate_result : S_OK;
    }
    journal& log;
    HRESULT invalidate_result = S_OK;
    HRESULT delete_result = S_OK;
};

// A made-up address that is not null, so it can be told from the presenter's initial null. It must
// never be dereferenced.
IDirect3DDevice9* const new_device = reinterpret_cast<IDirect3DDevice9*>(0x5000);

TEST(replace_device, the_old_objects_go_before_the_device_and_the_new_ones_follow_it)
{
    struct order_case {
        const char* name;
        bool presenter;
        HRESULT delete_result;  // not examined
        journal expected;
    };
    // The failing delete expects the same journal as the first case: its result must neither stop
    // the replacement nor raise an error.
    const order_case cases[] = {
        {"with a presenter", true, S_OK,
         {"presenter lost", "invalidate", "delete", "device released", "device created", "presenter reset"}},
        {"without a presenter", false, S_OK, {"invalidate", "delete", "device released", "device created"}},
        {"a failing delete", true, E_FAIL,
         {"presenter lost", "invalidate", "delete", "device released", "device created", "presenter reset"}},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        journal log;
        recording_handler presenter(log);
        recording_object scene(log);
        scene.delete_result = c.delete_result;
        replace_device(
            c.presenter ? &presenter : nullptr, scene, [&] { log.push_back("device released"); },
            [&] {
                log.push_back("device created");
                return new_device;
            });
        EXPECT_EQ(c.expected, log);
        EXPECT_EQ(c.presenter ? new_device : nullptr, presenter.reset_device);
    }
}

TEST(replace_device, a_failing_invalidation_raises_and_keeps_the_device)
{
    journal log;
    recording_handler presenter(log);
    recording_object scene(log);
    scene.invalidate_result = D3DERR_INVALIDCALL;
    try {
        replace_device(&presenter, scene, [&] { log.push_back("device released"); },
                       [&] {
                           log.push_back("device created");
                           return new_device;
                       });
        // Reached only if nothing was thrown; FAIL records the failure and leaves the test.
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(D3DERR_INVALIDCALL, e.Error());
    }
    // The journal stops before "delete" and "device released", so the old device and the scene's
    // objects are still there when the error is raised. The extra parentheses keep the macro from
    // splitting the braced list at its comma.
    EXPECT_EQ((journal{"presenter lost", "invalidate"}), log);
}

TEST(replace_device, a_failing_creation_leaves_the_presenter_without_a_device)
{
    journal log;
    recording_handler presenter(log);
    recording_object scene(log);
    EXPECT_THROW(replace_device(&presenter, scene, [&] { log.push_back("device released"); },
                                [&]() -> IDirect3DDevice9* {
                                    // This throws, so the return below it is never reached. The
                                    // lambda names its return type because a bare nullptr would
                                    // not give it a device pointer type.
                                    _com_issue_error(D3DERR_NOTAVAILABLE);
                                    return nullptr;
                                }),
                 _com_error);
    // The old device is already released when creation fails, and no "presenter reset" follows, so
    // the presenter stays in the lost state.
    EXPECT_EQ((journal{"presenter lost", "invalidate", "delete", "device released"}), log);
}

TEST(device_status_name, names_the_three_states_check_device_reports)
{
    struct status_case {
        HRESULT hr;
        const char* name;
    };
    // The last three rows show that success and other failure codes give a null pointer, not an
    // empty or general name.
    const status_case cases[] = {
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {S_OK, nullptr},
        {D3DERR_INVALIDCALL, nullptr},
        {E_FAIL, nullptr},
    };
    for (const status_case& c : cases) {
        SCOPED_TRACE(c.hr);
        // EXPECT_STREQ compares the text, while the null case needs a comparison of the pointer
        // itself.
        if (c.name == nullptr)
            EXPECT_EQ(nullptr, device_status_name(c.hr));
        else
            EXPECT_STREQ(c.name, device_status_name(c.hr));
    }
}

} // namespace
