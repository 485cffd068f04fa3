// The controls' images as linked into the program: their sizes and alpha,
// and that the art lines up with the layout the controls hit-test against.
#include "controls/controls_layout.h"
#include "resource.h"
#include "utility/com_error.h"
#include "utility/com_ptr.h"

#include <wincodec.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each line defines a smart pointer named after the interface with Ptr at the end, which releases
// its object when it goes out of scope.
_COM_SMARTPTR_TYPEDEF(IWICImagingFactory, __uuidof(IWICImagingFactory));
_COM_SMARTPTR_TYPEDEF(IWICStream, __uuidof(IWICStream));
_COM_SMARTPTR_TYPEDEF(IWICBitmapDecoder, __uuidof(IWICBitmapDecoder));
_COM_SMARTPTR_TYPEDEF(IWICBitmapFrameDecode, __uuidof(IWICBitmapFrameDecode));
_COM_SMARTPTR_TYPEDEF(IWICFormatConverter, __uuidof(IWICFormatConverter));

using controls::default_images;
using controls::default_layout;

// Points into the loaded module and owns nothing, so there is nothing to free. Null data means
// that the resource could not be had.
struct resource_bytes {
    const void* data;
    DWORD size;
};

resource_bytes png_resource(int id)
{
    // The running program itself, so the images must be linked into the test executable under the
    // resource type "PNG".
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    if (found == nullptr) return {nullptr, 0};
    HGLOBAL loaded = ::LoadResource(module, found);
    // The size is asked of the found resource, whether or not it could be loaded, so callers have
    // to test data and not size.
    return {loaded ? ::LockResource(loaded) : nullptr, ::SizeofResource(module, found)};
}

struct pixel {
    // The order of the bytes in memory for 32-bit BGRA. The decoder writes straight into an array
    // of these, so the struct must stay four bytes in this order.
    BYTE b, g, r, a;
    bool operator==(const pixel& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
    bool operator!=(const pixel& o) const { return !(*this == o); }
    // From 0 for black to 765 for white; alpha plays no part.
    int brightness() const { return r + g + b; }
};

struct bitmap {
    UINT width = 0;
    UINT height = 0;
    std::vector<pixel> pixels;
    // Rows follow one another from the top without padding: at a width of 10, (3, 2) is element
    // 23. The range is not checked, so callers keep within the image.
    const pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class control_images : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        // Set only once COM has started. A failed assertion leaves SetUp before this, and TearDown
        // then skips the matching CoUninitialize.
        initialised = true;
        ASSERT_HRESULT_SUCCEEDED(factory.CreateInstance(CLSID_WICImagingFactory));
    }
    void TearDown() override
    {
        // The factory is a COM object and has to be released while COM is still running.
        factory = nullptr;
        if (initialised) ::CoUninitialize();
    }

    // The image decoded to straight (not premultiplied) BGRA.
    bitmap decode(int id)
    {
        bitmap image;
        const resource_bytes bytes = png_resource(id);
        EXPECT_NE(nullptr, bytes.data) << "resource " << id;
        // The failure is already recorded; the empty image of 0 by 0 leaves it to the caller's own
        // size checks to stop before reading pixels.
        if (bytes.data == nullptr) return image;
        IWICStreamPtr stream;
        utility::com_check(factory->CreateStream(&stream));
        // The stream reads the resource where it lies, without a copy. The cast is needed only
        // because the parameter is not const.
        utility::com_check(stream->InitializeFromMemory(
            static_cast<BYTE*>(const_cast<void*>(bytes.data)), bytes.size));
        IWICBitmapDecoderPtr decoder;
        utility::com_check(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                            &decoder));
        IWICBitmapFrameDecodePtr frame;
        utility::com_check(decoder->GetFrame(0, &frame));
        IWICFormatConverterPtr converter;
        utility::com_check(factory->CreateFormatConverter(&converter));
        // Whatever pixel format the file uses, the pixels come out as the four bytes that the
        // pixel struct expects.
        utility::com_check(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                                 nullptr, 0.0, WICBitmapPaletteTypeCustom));
        utility::com_check(converter->GetSize(&image.width, &image.height));
        image.pixels.resize(static_cast<size_t>(image.width) * image.height);
        // A stride of exactly four bytes a pixel leaves no gaps between rows, which is what the
        // indexing in bitmap relies on.
        utility::com_check(converter->CopyPixels(nullptr, image.width * 4,
                                                 static_cast<UINT>(image.pixels.size() * 4),
                                                 reinterpret_cast<BYTE*>(image.pixels.data())));
        return image;
    }

    IWICImagingFactoryPtr factory;
    bool initialised = false;
};

// One panel picture, cut out of the stacked image.
bitmap picture(const bitmap& panel, int k)
{
    bitmap one;
    one.width = panel.width;
    // The pictures lie one below the other at equal heights, so picture k starts at row k *
    // height: at a height of 10, picture 2 covers rows 20 to 29.
    one.height = panel.height / controls::panel_pictures;
    for (UINT y = 0; y < one.height; ++y)
        for (UINT x = 0; x < one.width; ++x) one.pixels.push_back(panel.at(x, k * one.height + y));
    return one;
}

TEST(control_image_resources, are_pngs_with_alpha_of_the_sizes_the_layout_expects)
{
    // The controls' own images are held against default_images, so art and layout can't drift
    // apart unnoticed. The splash and the two single pixels have their sizes stated here.
    struct {
        int id;
        controls::image_size size;
    } cases[] = {
        {IDB_SPLASH, {320, 240}},
        {IDB_TITLE_BAR, default_images.title_bar},
        {IDB_PANEL, default_images.panel},
        {IDB_TRACK, default_images.track},
        {IDB_THUMB, default_images.thumb},
        {IDB_VOLUME_MARKER, default_images.volume_marker},
        {IDB_BLACK, {1, 1}},
        {IDB_WHITE, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "resource " << c.id);
        const resource_bytes bytes = png_resource(c.id);
        ASSERT_NE(nullptr, bytes.data);
        D3DXIMAGE_INFO info = {};
        // Needs no device, since it only describes the image and creates no texture.
        ASSERT_HRESULT_SUCCEEDED(::D3DXGetImageInfoFromFileInMemory(bytes.data, bytes.size, &info));
        EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
        EXPECT_EQ(c.size.width, info.Width);
        EXPECT_EQ(c.size.height, info.Height);
        // Loaded with the file's own format, so only an alpha format lets video through.
        EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
    }
}

TEST_F(control_images, panel_picture_k_differs_from_picture_0_only_at_control_k)
{
    const bitmap panel = decode(IDB_PANEL);
    ASSERT_EQ(default_images.panel.width, panel.width);
    const bitmap plain = picture(panel, 0);

    // Picture 0 is the plain panel that the others are compared with, so the count starts at 1.
    for (int k = 1; k < controls::panel_pictures; ++k) {
        SCOPED_TRACE(testing::Message() << "picture " << k);
        const bitmap lit = picture(panel, k);
        // Stays null when no round button has the id k; the picture is then taken for the volume
        // control's.
        const controls::round_button* button = nullptr;
        for (const auto& b : default_layout.buttons)
            if (b.id == k) button = &b;

        const int button_x = button ? button->x : 0, button_y = button ? button->y : 0;
        int changed = 0, stray = 0;
        for (int y = 0; y < static_cast<int>(lit.height); ++y) {
            for (int x = 0; x < static_cast<int>(lit.width); ++x) {
                if (lit.at(x, y) == plain.at(x, y)) continue;
                ++changed;
                // A button's edge is anti-aliased, so allow it one pixel more.
                const float reach = button ? button->radius + 1.0f : 0.0f;
                // Squared distances save the root. With a radius of 7 the reach is 8: a pixel 5
                // across and 6 down gives 61, under 64, and is inside, while 6 and 6 give 72 and
                // are stray.
                const int dx = x - button_x, dy = y - button_y;
                const bool inside = button ? static_cast<float>(dx * dx + dy * dy) < reach * reach
                                           : x >= 102; // the volume wedge replaces the speaker
                if (!inside) ++stray;
            }
        }
        // Without this, a picture identical to the plain one would pass, having no stray pixels
        // either.
        EXPECT_GT(changed, 0);
        EXPECT_EQ(0, stray);
        if (button) {
            // The highlight is a darker ring: its top pixel darkens.
            EXPECT_LT(lit.at(button->x, button->y - 7).brightness(),
                      plain.at(button->x, button->y - 7).brightness());
        }
    }
}

TEST_F(control_images, stretched_middles_are_the_same_across_each_row)
{
    // Columns that are equal within each row can be stretched to any width without a visible seam
    // or smear. The panel's end at 101, just before the volume's part begins at 102.
    struct {
        const char* name;
        int id;
        int first, last; // the columns that the strip stretches
    } cases[] = {
        {"panel", IDB_PANEL, 94, 101},
        {"track", IDB_TRACK, 4, 185},
        {"title bar", IDB_TITLE_BAR, 12, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bitmap image = decode(c.id);
        // Guards the reads below, which don't check their range, and stops the test if the image
        // could not be decoded.
        ASSERT_GT(image.width, static_cast<UINT>(c.last));
        int uneven = 0;
        for (int y = 0; y < static_cast<int>(image.height); ++y)
            for (int x = c.first + 1; x <= c.last; ++x)
                if (image.at(x, y) != image.at(c.first, y)) ++uneven;
        EXPECT_EQ(0, uneven);
    }

    // Neighbouring pictures meet in identical rows, so filtering blends nothing across them.
    const bitmap panel = decode(IDB_PANEL);
    // The first and the last row of every picture are compared with the panel's topmost row,
    // column by column. For picture 1 these are rows h and 2h - 1.
    const int h = static_cast<int>(panel.height) / controls::panel_pictures;
    int bleeding = 0;
    for (int k = 0; k < controls::panel_pictures; ++k)
        for (int x = 0; x < static_cast<int>(panel.width); ++x)
            if (panel.at(x, k * h) != panel.at(x, 0) || panel.at(x, k * h + h - 1) != panel.at(x, 0)) ++bleeding;
    EXPECT_EQ(0, bleeding);
}

TEST_F(control_images, video_shows_through_where_nothing_is_drawn)
{
    // The range tells three kinds apart: 0 to 0 is fully transparent, 255 to 255 is opaque, and
    // 128 to 254 covers at least half of the video but must let some of it through.
    struct {
        const char* name;
        int id;
        int x, y;
        int min_alpha, max_alpha;
    } cases[] = {
        {"thumb corner", IDB_THUMB, 0, 12, 0, 0},
        {"thumb corner", IDB_THUMB, 18, 12, 0, 0},
        {"thumb body", IDB_THUMB, 9, 4, 255, 255},
        {"marker body", IDB_VOLUME_MARKER, 7, 2, 255, 255},
        {"track cap corner", IDB_TRACK, 0, 0, 0, 0},
        {"panel background", IDB_PANEL, 98, 20, 128, 254},
        {"panel button face", IDB_PANEL, 14, 13, 255, 255},
        {"title bar middle", IDB_TITLE_BAR, 20, 8, 128, 254},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.x << "," << c.y);
        const bitmap image = decode(c.id);
        // Asserted before the pixel is read, because an image that failed to decode has a width of
        // 0.
        ASSERT_LT(static_cast<UINT>(c.x), image.width);
        const int alpha = image.at(c.x, c.y).a;
        EXPECT_GE(alpha, c.min_alpha);
        EXPECT_LE(alpha, c.max_alpha);
    }
}

} // namespace
