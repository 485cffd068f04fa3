/*
 * Checks which texture size limits of a device are refused, and how. One table of capability bits
 * and expected messages serves both tests: the first asks texture_caps_problem for the message,
 * the second passes the same bits to require_texture_caps, which must show one error box and throw
 * for a refusal, and do neither for a usable device.
 */
#include "render/texture_caps.h"

#include "message_box_recorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

const wchar_t* const power_of_two_text = L"The device does not support non-power of 2 textures.  tolvik cannot continue.";
const wchar_t* const square_text = L"The device does not support non-square textures.  tolvik cannot continue.";

struct caps_case {
    const char* name;
    DWORD texture_caps;
    const wchar_t* problem;  // null: usable
};

// The conditional bit lifts the power-of-two limit but not the square one, and where both limits
// apply the power-of-two message is the one given.
const caps_case caps_cases[] = {
    {"any size", D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PERSPECTIVE, nullptr},
    {"power of two unless conditional", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, nullptr},
    {"power of two only", D3DPTEXTURECAPS_POW2, power_of_two_text},
    {"square only", D3DPTEXTURECAPS_SQUAREONLY, square_text},
    {"square only, conditional power of two", D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_POW2 |
                                                  D3DPTEXTURECAPS_NONPOW2CONDITIONAL, square_text},
    {"both refusals", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, power_of_two_text},
    {"conditional bit alone", D3DPTEXTURECAPS_NONPOW2CONDITIONAL, nullptr},
};

class texture_caps_test : public ::testing::Test {
protected:
    render_test::message_box_recorder boxes;
};

TEST_F(texture_caps_test, names_the_first_refusal_or_nothing)
{
    for (const caps_case& c : caps_cases) {
        SCOPED_TRACE(c.name);
        const wchar_t* problem = texture_caps_problem(c.texture_caps);
        if (c.problem == nullptr)
            EXPECT_EQ(nullptr, problem);
        else
            EXPECT_STREQ(c.problem, problem);
    }
}

TEST_F(texture_caps_test, refused_hardware_gets_one_fatal_box_and_then_a_runtime_error)
{
    // A made-up handle will do: the test only compares it with the owner that was recorded.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    for (const caps_case& c : caps_cases) {
        SCOPED_TRACE(c.name);
        // The recorder lasts for the whole loop, so the calls of the row before must go for the
        // count of 1 to hold.
        boxes.calls.clear();
        D3DCAPS9 caps = {};
        caps.TextureCaps = c.texture_caps;
        if (c.problem == nullptr) {
            EXPECT_NO_THROW(require_texture_caps(caps, owner));
            EXPECT_TRUE(boxes.calls.empty());
            continue;
        }
        try {
            require_texture_caps(caps, owner);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The exception carries the box's text in narrow characters; converting one by one
            // works because both texts are plain ASCII.
            const std::wstring expected(c.problem);
            EXPECT_EQ(std::string(expected.begin(), expected.end()), e.what());
        }
        ASSERT_EQ(1u, boxes.calls.size());
        EXPECT_EQ(owner, boxes.calls[0].owner);
        EXPECT_EQ(c.problem, boxes.calls[0].text);
        EXPECT_EQ(L"Fatal Error", boxes.calls[0].caption);
        EXPECT_EQ(UINT(MB_ICONERROR), boxes.calls[0].style);
    }
}

} // namespace
