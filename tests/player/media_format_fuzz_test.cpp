// Format blocks as a hostile or broken filter might hand them over: every
// length, random bytes, random major and format types, lengths that claim
// more than the fields read. Each block ends where a no-access page begins,
// so a read past its last byte faults instead of reading a neighbour.
#include "player/media_format.h"

#include "support/fault_report.h"
#include "support/seeded_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using test_support::fault_report;
using test_support::seeded_random;

namespace {

// Committed pages followed by one no-access page; `tail(n)` is the last n
// bytes before it.
class guarded_bytes {
public:
    // Commits one page more than the rounded capacity, then takes all access from that last page.
    // Neither failure throws; ready() reports both, so a test asserts it before asking for tail().
    explicit guarded_bytes(std::size_t capacity)
    {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        page = info.dwPageSize;
        // Protection works on whole pages, so the capacity is rounded up to them. With 4096-byte
        // pages a capacity of 256 gives (256 + 4095) / 4096 * 4096 = 4096, and a capacity of 4096
        // stays 4096.
        span = (capacity + page - 1) / page * page;
        base = static_cast<BYTE*>(::VirtualAlloc(nullptr, span + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD previous = 0;
        protected_guard = base != nullptr && ::VirtualProtect(base + span, page, PAGE_NOACCESS, &previous);
    }
    ~guarded_bytes()
    {
        // MEM_RELEASE requires a size of 0 and gives back the whole reservation, guard page
        // included.
        if (base != nullptr) ::VirtualFree(base, 0, MEM_RELEASE);
    }
    // The object owns its pages, so a copy would release the same base twice.
    guarded_bytes(const guarded_bytes&) = delete;
    guarded_bytes& operator=(const guarded_bytes&) = delete;

    bool ready() const { return protected_guard; }
    // The size must not exceed span, or the pointer falls before base. A size of 0 gives
    // guard_begin() itself, so even one byte read from an empty block faults.
    BYTE* tail(std::size_t size) { return base + span - size; }
    const BYTE* guard_begin() const { return base + span; }
    const BYTE* guard_end() const { return base + span + page; }

private:
    std::size_t page = 0;
    std::size_t span = 0;
    BYTE* base = nullptr;
    bool protected_guard = false;
};

const GUID major_types[] = {MEDIATYPE_Video, MEDIATYPE_Audio,       MEDIATYPE_Stream,
                            MEDIATYPE_Text,  MEDIATYPE_Interleaved, GUID_NULL};
const GUID video_formats[] = {FORMAT_VideoInfo, FORMAT_MPEGVideo, FORMAT_VideoInfo2, FORMAT_MPEG2Video};
// None of these passes is_video_info or is_video_info2, so the expected size and frame time are
// zero whatever the block holds.
const GUID other_formats[] = {FORMAT_WaveFormatEx, FORMAT_None, GUID_NULL, FORMAT_DvInfo, FORMAT_MPEGStreams};

// The fields the two readers take, at their published offsets; the end of
// the furthest one is the least a block must hold.
const std::size_t width_offset = 52, height_offset = 56, height2_offset = 80;
const std::size_t ratio_x_offset = 56, ratio_y_offset = 60, frame_time_offset = 40;
// The sums are 56 + 4 = 60 here, 80 + 4 = 84 for the second layout and 40 + 8 = 48 for the frame
// time. A VIDEOINFOHEADER2 block of 48 to 83 bytes therefore has a frame time but no size.
const std::size_t video_info_needs = height_offset + 4;
const std::size_t video_info2_needs = height2_offset + 4;
const std::size_t frame_time_needs = frame_time_offset + 8;
// Only the two ratio offsets are checked here; media_format_test.cpp checks the width, height and
// frame time offsets against the platform headers.
static_assert(offsetof(VIDEOINFOHEADER2, dwPictAspectRatioX) == ratio_x_offset, "published layout");
static_assert(offsetof(VIDEOINFOHEADER2, dwPictAspectRatioY) == ratio_y_offset, "published layout");

bool is_video_info(const GUID& g) { return g == FORMAT_VideoInfo || g == FORMAT_MPEGVideo; }
bool is_video_info2(const GUID& g) { return g == FORMAT_VideoInfo2 || g == FORMAT_MPEG2Video; }

template <class T>
T field(const BYTE* bytes, std::size_t offset)
{
    // Copied rather than read through a cast pointer: a block is placed by its end, so an odd
    // length puts its fields at unaligned addresses.
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// What a reader that trusts exactly `available` bytes must answer.
dimensions expected_size(const GUID& format, const BYTE* bytes, std::size_t available)
{
    if (is_video_info(format) && available >= video_info_needs)
        return {field<LONG>(bytes, width_offset), field<LONG>(bytes, height_offset)};
    // The height is the furthest field needed, so 83 bytes give 0 x 0 although both ratio fields
    // are already present.
    if (is_video_info2(format) && available >= video_info2_needs) {
        const auto ratio_y = field<DWORD>(bytes, ratio_y_offset);
        // A zero ratio has no width to derive, and the division below would fault on it.
        if (ratio_y == 0) return {0, 0};
        const auto height = field<LONG>(bytes, height2_offset);
        // The product is taken modulo 2^32 before the division. A height of 576 at 16:9 gives 9216
        // / 9 = 1024; a height of -576 wraps to 4294958080, and dividing by 9 gives 477217564.
        // Signed arithmetic would overflow on such input, which is undefined.
        const std::uint32_t width = static_cast<std::uint32_t>(height) * field<DWORD>(bytes, ratio_x_offset) / ratio_y;
        return {static_cast<int>(width), static_cast<int>(height)};
    }
    return {0, 0};
}

// The major type counts here but not in expected_size, which has no parameter for it: an audio
// type over a video format block still has a size, but its frame time is 0.
std::int64_t expected_frame_time(const GUID& major, const GUID& format, const BYTE* bytes, std::size_t available)
{
    if (major != MEDIATYPE_Video || !(is_video_info(format) || is_video_info2(format))) return 0;
    // Both layouts hold the time at the same offset, so one bound serves all four formats; 47
    // bytes give 0, 48 give the stored value, negative ones included.
    return available >= frame_time_needs ? field<std::int64_t>(bytes, frame_time_offset) : 0;
}

std::string guid_text(const GUID& g)
{
    // The text takes 36 characters and a terminator, so 40 bytes hold it.
    char text[40];
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// Runs before the readers are called, so the input is already on record if a read faults. The
// block's real length is given beside cbFormat because the two differ in some tests.
void describe(fault_report& report, const char* test, std::uint32_t seed, int iteration, const GUID& major,
              const GUID& format, ULONG cb_format, std::size_t available, bool null_block)
{
    report.input("%s seed 0x%x iteration %d major %s format %s cbFormat %lu bytes %zu%s", test, seed, iteration,
                 guid_text(major).c_str(), guid_text(format).c_str(), static_cast<unsigned long>(cb_format),
                 available, null_block ? " pbFormat null" : "");
}

// Bytes that make the interesting branches likely: zero and all-ones words,
// sign bits, ratios of 0, besides plain noise.
void fill(seeded_random& random, BYTE* bytes, std::size_t size)
{
    // Words are laid from the block's start, and the fields lie at multiples of 4, so a 32-bit
    // field gets exactly one chosen word and the 64-bit frame time gets two independent ones. The
    // copy is clipped at the end: 7 bytes take one word of 4 and then 3 bytes of the next.
    for (std::size_t i = 0; i < size; i += 4) {
        std::uint32_t word = 0;
        // Four of the six draws pick a special pattern and the other two fall to plain noise. The
        // small values from 1 to 4096 make believable sizes and ratios.
        switch (random.below(6)) {
        case 0: word = 0; break;
        case 1: word = 0xFFFFFFFFu; break;
        case 2: word = 0x80000000u; break;
        case 3: word = 1u + random.below(4096); break;
        default: word = random.next(); break;
        }
        std::memcpy(bytes + i, &word, std::min<std::size_t>(4, size - i));
    }
}

// The type only borrows the block: nothing here frees pbFormat, and the guarded_bytes behind it
// must outlive the calls that read it.
AM_MEDIA_TYPE media_type(const GUID& major, const GUID& format, ULONG cb_format, BYTE* block)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = major;
    type.subtype = MEDIASUBTYPE_YV12;
    type.formattype = format;
    type.cbFormat = cb_format;
    type.pbFormat = block;
    return type;
}

// The other block tests rest on this one: if the last page could be read, or did not touch the
// block's end, a read too far would go unnoticed.
TEST(media_format_fuzz, the_guard_page_follows_the_last_byte)
{
    guarded_bytes bytes(256);
    ASSERT_TRUE(bytes.ready());
    MEMORY_BASIC_INFORMATION block{}, guard{};
    ASSERT_NE(0u, ::VirtualQuery(bytes.tail(1), &block, sizeof block));
    ASSERT_NE(0u, ::VirtualQuery(bytes.guard_begin(), &guard, sizeof guard));
    EXPECT_EQ(static_cast<DWORD>(PAGE_READWRITE), block.Protect);
    EXPECT_EQ(static_cast<DWORD>(PAGE_NOACCESS), guard.Protect);
    EXPECT_EQ(bytes.guard_begin(), bytes.tail(1) + 1);
}

// Every length from none to beyond VIDEOINFOHEADER2, each filled at random,
// for the video formats and one that is not.
TEST(media_format_fuzz, every_block_length_is_read_within_its_bytes)
{
    guarded_bytes bytes(4096);
    ASSERT_TRUE(bytes.ready());
    fault_report report;
    report.guard(bytes.guard_begin(), bytes.guard_end());
    const std::uint32_t seed = 0x5eed0001;
    seeded_random random(seed);
    const GUID formats[] = {FORMAT_VideoInfo, FORMAT_MPEGVideo, FORMAT_VideoInfo2, FORMAT_MPEG2Video,
                            FORMAT_WaveFormatEx};
    int iteration = 0;
    for (const GUID& format : formats) {
        // Goes up to 112 + 8 = 120 bytes, so it crosses 47/48, 59/60 and 83/84, where a field
        // first becomes readable, as well as both bitmap header ends.
        for (std::size_t length = 0; length <= sizeof(VIDEOINFOHEADER2) + 8; ++length) {
            for (int fill_round = 0; fill_round < 8; ++fill_round, ++iteration) {
                // Taken anew for each length, so that the block's end and not its start stays
                // against the guard page.
                BYTE* block = bytes.tail(length);
                fill(random, block, length);
                const ULONG cb = static_cast<ULONG>(length);
                describe(report, "lengths", seed, iteration, MEDIATYPE_Video, format, cb, length, false);
                const AM_MEDIA_TYPE type = media_type(MEDIATYPE_Video, format, cb, block);

                const dimensions size = video_size_from_format(type);
                const dimensions expected = expected_size(format, block, length);
                ASSERT_EQ(expected.width, size.width) << report.text();
                ASSERT_EQ(expected.height, size.height) << report.text();
                ASSERT_EQ(expected_frame_time(MEDIATYPE_Video, format, block, length), frame_time_from_format(type))
                    << report.text();
                // The bitmap header ends at offset 88 (VIDEOINFOHEADER) or 112 (VIDEOINFOHEADER2).
                const std::size_t header_end =
                    format == FORMAT_VideoInfo ? 88 : format == FORMAT_VideoInfo2 ? 112 : ~std::size_t(0);
                // For formats other than the two VideoInfo ones header_end is the largest size_t,
                // so every length is below it and the layout must be unknown.
                const row_layout layout = sample_row_layout(type);
                // From header_end on, random header contents may give any layout, so no value is
                // expected; there the call only has to stay inside the block.
                if (length < header_end) ASSERT_EQ(row_layout::unknown, layout) << report.text();
            }
        }
    }
}

// Random major and format types (known ones, random ones, video formats
// with one bit flipped), random lengths and contents, and blocks that are
// absent while cbFormat says otherwise.
TEST(media_format_fuzz, random_types_and_blocks_are_read_within_their_bytes)
{
    guarded_bytes bytes(4096);
    ASSERT_TRUE(bytes.ready());
    fault_report report;
    report.guard(bytes.guard_begin(), bytes.guard_end());
    const std::uint32_t seed = 0x5eed0002;
    seeded_random random(seed);
    for (int iteration = 0; iteration < 20000; ++iteration) {
        GUID major = random.pick(major_types);
        // Replaces only the first 32 bits, which leaves a GUID that still matches a known type in
        // its other 96.
        if (random.one_in(8)) major.Data1 = random.next();

        GUID format;
        switch (random.below(4)) {
        case 0: format = random.pick(other_formats); break;
        case 1: {
            format = random.pick(video_formats);
            // Picks one of the GUID's 128 bits: bit 13, for example, is mask 0x20 in byte 1. The
            // expected values are worked out from the altered GUID, so a flip that yields another
            // known format is still judged correctly.
            const std::uint32_t bit = random.below(128);
            reinterpret_cast<BYTE*>(&format)[bit / 8] ^= static_cast<BYTE>(1u << (bit % 8));
            break;
        }
        default: format = random.pick(video_formats); break;
        }

        // Mostly near the fields' ends, where an off-by-one would show.
        std::size_t length = 0;
        // The last three cases give 46 to 49, 58 to 61 and 82 to 85 bytes, two below each limit to
        // one above it. The first stays under 4096 and so fits the committed pages.
        switch (random.below(4)) {
        case 0: length = random.below(4096); break;
        case 1: length = frame_time_needs - 2 + random.below(4); break;
        case 2: length = video_info_needs - 2 + random.below(4); break;
        default: length = video_info2_needs - 2 + random.below(4); break;
        }
        const bool null_block = random.one_in(16);
        // With no block the claimed size is arbitrary, so a reader that checks cbFormat alone
        // would follow a null pointer.
        const ULONG cb = null_block ? random.next() : static_cast<ULONG>(length);
        BYTE* block = bytes.tail(length);
        fill(random, block, length);
        describe(report, "random", seed, iteration, major, format, cb, length, null_block);
        const AM_MEDIA_TYPE type = media_type(major, format, cb, null_block ? nullptr : block);

        const dimensions size = video_size_from_format(type);
        const dimensions expected = null_block ? dimensions{0, 0} : expected_size(format, block, length);
        ASSERT_EQ(expected.width, size.width) << report.text();
        ASSERT_EQ(expected.height, size.height) << report.text();
        const std::int64_t expected_time = null_block ? 0 : expected_frame_time(major, format, block, length);
        const std::int64_t frame_time = frame_time_from_format(type);
        ASSERT_EQ(expected_time, frame_time) << report.text();
        // Feeds the time just read into the rate, so zero, negative and huge values from random
        // blocks must also end between 25 and 60.
        const std::int32_t rate = render_rate_for_frame_time(frame_time);
        ASSERT_GE(rate, 25) << report.text();
        ASSERT_LE(rate, 60) << report.text();
        // With a block present the layout is not compared; the call is made for its reads alone.
        if (null_block) ASSERT_EQ(row_layout::unknown, sample_row_layout(type)) << report.text();
        else sample_row_layout(type);
    }
}

// cbFormat is the block's size by the platform's contract, so a larger
// claim cannot be caught; what can be held is that the readers take only
// the fields they name. Here only those bytes exist, and cbFormat claims up
// to 4 GiB.
TEST(media_format_fuzz, a_size_claimed_beyond_the_fields_read_touches_only_those_fields)
{
    guarded_bytes bytes(4096);
    ASSERT_TRUE(bytes.ready());
    fault_report report;
    report.guard(bytes.guard_begin(), bytes.guard_end());
    const std::uint32_t seed = 0x5eed0003;
    seeded_random random(seed);
    int iteration = 0;
    for (const GUID& format : video_formats) {
        const std::size_t size_needs = is_video_info(format) ? video_info_needs : video_info2_needs;
        // Runs with the size fields just fitting (60 or 84 bytes) and then with only 48 bytes,
        // which end right after the frame time.
        for (std::size_t available : {size_needs, frame_time_needs}) {
            // The smallest claim already covers the size fields, so no reader may answer zero for
            // want of length. The last cannot wrap: 84 + 0x7FFFFFFE is far below 2^32.
            const ULONG claims[] = {static_cast<ULONG>(size_needs), 0x10000u, 0x7FFFFFFFu, 0xFFFFFFFFu,
                                    static_cast<ULONG>(size_needs) + random.next() % 0x7FFFFFFFu};
            for (ULONG claim : claims) {
                for (int fill_round = 0; fill_round < 16; ++fill_round, ++iteration) {
                    BYTE* block = bytes.tail(available);
                    fill(random, block, available);
                    describe(report, "claimed", seed, iteration, MEDIATYPE_Video, format, claim, available, false);
                    const AM_MEDIA_TYPE type = media_type(MEDIATYPE_Video, format, claim, block);
                    // With 48 bytes the claim still covers width and height, so a size reader
                    // would rightly go on to them and hit the guard page; it is called only when
                    // they exist.
                    if (available == size_needs) {
                        const dimensions size = video_size_from_format(type);
                        const dimensions expected = expected_size(format, block, available);
                        ASSERT_EQ(expected.width, size.width) << report.text();
                        ASSERT_EQ(expected.height, size.height) << report.text();
                    }
                    // Compared with the raw field, not through expected_frame_time, since the
                    // major type is video and each claim is at least 60.
                    ASSERT_EQ(field<std::int64_t>(block, frame_time_offset), frame_time_from_format(type))
                        << report.text();
                }
            }
        }
    }
}

TEST(media_format_fuzz, any_frame_time_gives_a_rate_of_25_to_60)
{
    const std::uint32_t seed = 0x5eed0004;
    seeded_random random(seed);
    // The values around 10000000 are one second in 100 ns units, where the whole number of frames
    // per second falls from 1 to 0. The extremes cover negation and narrowing.
    const std::int64_t edges[] = {0, 1, -1, 2, 9999999, 10000000, 10000001, std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (std::int64_t t : edges) {
        const std::int32_t rate = render_rate_for_frame_time(t);
        EXPECT_GE(rate, 25) << t;
        EXPECT_LE(rate, 60) << t;
    }
    for (int iteration = 0; iteration < 20000; ++iteration) {
        const std::uint64_t bits = random.next64();
        // A shift of 0 to 63 spreads the values over all magnitudes, where plain 64-bit noise is
        // nearly always huge. Negative times come mainly from the unshifted half, since a shift of
        // 1 or more clears the sign bit.
        const auto t = static_cast<std::int64_t>(random.one_in(2) ? bits : bits >> random.below(64));
        const std::int32_t rate = render_rate_for_frame_time(t);
        ASSERT_GE(rate, 25) << "seed " << seed << " iteration " << iteration << " frame time " << t;
        ASSERT_LE(rate, 60) << "seed " << seed << " iteration " << iteration << " frame time " << t;
    }
}

} // namespace
