/*
 * Checks how COM failures become _com_error exceptions and how those become trace lines. The first
 * tests catch the exception and compare the code it carries. The trace tests keep a debug_capture
 * alive around the call and compare the whole list of texts, so an extra or split write fails
 * them.
 */
#include "utility/com_error.h"
#include "utility/com_ptr.h"
#include "utility/debug_stream.h"

#include "support/debug_capture.h"

#include <gtest/gtest.h>

namespace {

// Turns the outcome into a value: the code inside the exception, or S_OK when nothing was thrown,
// so S_FALSE also comes back as S_OK.
HRESULT com_check_result(HRESULT hr)
{
    try {
        utility::com_check(hr);
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

TEST(com_check, only_failure_codes_raise)
{
    // The sign bit decides: 0x00040242 has it clear, 0x88760868 has it set. The latter literal is
    // unsigned, so without its cast the braces would reject it as narrowing.
    struct {
        HRESULT given;
        HRESULT raised;
    } cases[] = {
        {S_OK, S_OK},
        {S_FALSE, S_OK},
        {0x00040242, S_OK},  // VFW_S_PARTIAL_RENDER
        {E_FAIL, E_FAIL},
        {E_POINTER, E_POINTER},
        {static_cast<HRESULT>(0x88760868), static_cast<HRESULT>(0x88760868)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.raised, com_check_result(c.given)) << std::hex << c.given;
}

TEST(com_check, a_null_creation_result_raises_e_fail)
{
    try {
        utility::com_check_pointer<IUnknown>(nullptr);
        FAIL() << "no exception";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_FAIL, e.Error());
    }
}

TEST(com_ptr, calling_through_an_empty_pointer_raises_e_pointer)
{
    IMediaControlPtr empty;
    try {
        // Only the operator is called, so the exception must come from it and not from a method
        // used through null.
        IMediaControl* raw = empty.operator->();
        (void)raw;
        FAIL() << "no exception";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_POINTER, e.Error());
    }
}

const char* const window_procedure_signature =
    "__int64 __cdecl player_window::message_proc(struct HWND__ *,unsigned int,unsigned __int64,__int64)";

TEST(trace_com_error, boundary_line_is_signature_space_and_lower_case_hex)
{
    test_support::debug_capture capture;
    try {
        utility::com_check(E_FAIL);
    } catch (const _com_error& e) {
        utility::trace_com_error(window_procedure_signature, e);
    }
    EXPECT_EQ((std::vector<std::string>{std::string(window_procedure_signature) + " 80004005\n"}), capture.texts());
}

TEST(trace_com_error, device_codes_print_without_prefix_or_padding)
{
    test_support::debug_capture capture;
    utility::trace_com_error("void __cdecl tolvik::render(void)", _com_error(static_cast<HRESULT>(0x88760868)));
    EXPECT_EQ((std::vector<std::string>{"void __cdecl tolvik::render(void) 88760868\n"}), capture.texts());
    utility::dout << std::dec;
}

} // namespace
