#include "player/media_format.h"
#include "player/tolvik.h"
#include "render/allocator_presenter.h"
#include "utility/scoped_lock.h"

#include "device_fixture.h"
#include "support/player_harness.h"
#include "support/test_media.h"

#include <gtest/gtest.h>

namespace {

// The subtype of the renderer's connected input.
GUID connected_subtype(IBaseFilter* renderer)
{
    IEnumPinsPtr pins;
    EXPECT_EQ(S_OK, renderer->EnumPins(&pins));
    IPinPtr pin;
    while (pins && pins->Next(1, &pin, nullptr) == S_OK) {
        AM_MEDIA_TYPE type = {};
        if (SUCCEEDED(pin->ConnectionMediaType(&type))) {
            const GUID subtype = type.subtype;
            free_media_type_contents(type);
            return subtype;
        }
        pin = nullptr;
    }
    return GUID_NULL;
}

const GUID yv12 = {MAKEFOURCC('Y', 'V', '1', '2'), 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID yuy2 = {MAKEFOURCC('Y', 'U', 'Y', '2'), 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
// Wide margins: the YUV paths keep the video range, the RGB ones expand it.
bool is_red(std::uint32_t rgb) { return channel(rgb, 16) > channel(rgb, 8) + 80 && channel(rgb, 16) > channel(rgb, 0) + 80; }
bool is_blue(std::uint32_t rgb) { return channel(rgb, 0) > channel(rgb, 16) + 80 && channel(rgb, 0) > channel(rgb, 8) + 80; }

// Clips whose width makes the platform's decoder pad its rows (not a
// multiple of 8 in YV12), each red on its left half and blue on its right:
// the frame copied into the presenter's texture has the halves where they
// are, in their colours, from the top rows to the bottom ones. Padded rows
// read as packed shear the halves and turn them green; at 644 wide the
// platform's own copy faults. A width the decoder does not pad keeps the
// cheapest connection the graph made, YV12.
TEST(odd_width_picture, the_decoded_frame_arrives_with_its_rows_in_place)
{
    struct {
        const wchar_t* clip;
        dimensions size;
        GUID connection;
    } cases[] = {
        {L"halves_640x480.webm", {640, 480}, yv12},
        {L"halves_854x480.webm", {854, 480}, yuy2},                  // VP9
        {L"halves_853x480.webm", {853, 480}, MEDIASUBTYPE_ARGB32},   // VP9
        {L"halves_641x361.mp4", {641, 361}, MEDIASUBTYPE_ARGB32},    // H.264 4:4:4, the only H.264 profile with odd sizes
        {L"halves_644x480.mp4", {644, 480}, yuy2},                   // H.264 4:2:0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.clip, c.clip + wcslen(c.clip)));
        test_support::player_harness harness;
        tolvik& p = harness.player();
        p.render_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_TRUE(harness.load(test_support::media_path(c.clip)));
        EXPECT_EQ(c.size, p.video_size);
        EXPECT_TRUE(c.connection == connected_subtype(p.vmr));
        p.send_event(player_event::play);
        ASSERT_TRUE(harness.next_frame());
        ASSERT_TRUE(harness.next_frame());

        render_test::picture frame;
        {
            // As the render path does: the presenter's lookups first, then the stream lock.
            IDirect3DTexture9Ptr texture = p.presenter->get_texture(p.allocator_id);
            const utility::shared_section stream_lock = p.presenter->get_stream_lock(p.allocator_id);
            ASSERT_TRUE(texture);
            ASSERT_TRUE(stream_lock);
            IDirect3DSurface9Ptr level;
            ASSERT_EQ(S_OK, texture->GetSurfaceLevel(0, &level));
            utility::scoped_lock hold(*stream_lock);
            frame = render_test::read_surface(p.device, level);
        }
        ASSERT_EQ(static_cast<UINT>(c.size.width), frame.width);
        ASSERT_EQ(static_cast<UINT>(c.size.height), frame.height);
        for (double y : {0.02, 0.25, 0.5, 0.75, 0.98}) {
            const UINT row = static_cast<UINT>(y * (frame.height - 1));
            const std::uint32_t left = frame.rgb(frame.width / 4, row);
            const std::uint32_t right = frame.rgb(frame.width * 3 / 4, row);
            EXPECT_TRUE(is_red(left)) << "row " << row << " left " << std::hex << left;
            EXPECT_TRUE(is_blue(right)) << "row " << row << " right " << std::hex << right;
        }
        p.send_event(player_event::stop);
        p.send_event(player_event::unload);
        p.render_event = nullptr;  // closes it
    }
}

} // namespace
