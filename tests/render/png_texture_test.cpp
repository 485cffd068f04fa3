/*
 * Loads PNG resources through load_png_texture and checks both results: the image's description in
 * info and the properties of the texture. A missing resource and a null device must each raise a
 * _com_error carrying its own code.
 */
#include "render/png_texture.h"

#include "device_fixture.h"
#include "support/reference_count.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <string>

using render_test::device_fixture;

namespace {

struct image_case {
    int id;
    UINT width;
    UINT height;
};

class png_texture_test : public device_fixture, public ::testing::WithParamInterface<image_case> {};

TEST_P(png_texture_test, loads_the_image_resource_as_a_default_pool_render_target)
{
    const image_case c = GetParam();
    D3DXIMAGE_INFO info = {};
    IDirect3DTexture9Ptr texture = load_png_texture(device, c.id, &info);
    ASSERT_TRUE(texture);
    // The image's size is read from info because the texture may be larger: on a device limited to
    // powers of two, 130 by 480 becomes 256 by 512.
    EXPECT_EQ(c.width, info.Width);
    EXPECT_EQ(c.height, info.Height);
    EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
    D3DSURFACE_DESC level;
    ASSERT_EQ(S_OK, texture->GetLevelDesc(0, &level));
    EXPECT_EQ(DWORD(D3DUSAGE_RENDERTARGET), level.Usage);
    // Direct3D 9 allows render targets only in this pool, whose textures must be released before
    // the device is reset.
    EXPECT_EQ(D3DPOOL_DEFAULT, level.Pool);
    EXPECT_EQ(D3DFMT_A8R8G8B8, level.Format);  // the images' own RGBA
    // Default sizing never makes the texture smaller than the image.
    EXPECT_GE(level.Width, c.width);
    EXPECT_GE(level.Height, c.height);
    // The smart pointer holds the sole reference; a leaked one would keep the texture alive and
    // make a reset fail.
    EXPECT_EQ(1u, test_support::reference_count(texture));
}

INSTANTIATE_TEST_SUITE_P(png_texture, png_texture_test,
                         ::testing::Values(image_case{IDB_SPLASH, 320, 240}, image_case{IDB_TITLE_BAR, 60, 16},
                                           image_case{IDB_PANEL, 130, 480}, image_case{IDB_TRACK, 190, 6},
                                           image_case{IDB_THUMB, 19, 13}, image_case{IDB_VOLUME_MARKER, 15, 6},
                                           image_case{IDB_BLACK, 1, 1}, image_case{IDB_WHITE, 1, 1}),
                         [](const ::testing::TestParamInfo<image_case>& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores, so each image needs a distinct id.
                             return "image_" + std::to_string(info.param.id);
                         });

class png_texture_errors : public device_fixture {};

TEST_F(png_texture_errors, a_missing_image_resource_raises)
{
    try {
        load_png_texture(device, 9999);
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND), e.Error());
    }
}

TEST(png_texture, without_a_device_raises_e_pointer)
{
    try {
        // The resource id is a valid one, which leaves the null device as the only cause of the
        // error.
        load_png_texture(nullptr, IDB_SPLASH);
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_POINTER, e.Error());
    }
}

} // namespace
