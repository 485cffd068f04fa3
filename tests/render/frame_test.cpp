#include "player/tolvik.h"

#include "controls/player_controls.h"
#include "device_fixture.h"
#include "fake_allocator_notify.h"
#include "frame_trace.h"
#include "render/allocator_presenter.h"
#include "render/frame_geometry.h"
#include "render/player_scene.h"
#include "support/debug_capture.h"
#include "support/player_harness.h"
#include "support/reference_count.h"
#include "utility/scoped_lock.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

using render_test::picture;
using render_test::read_back_buffer;
using test_support::debug_capture;
using test_support::player_harness;

namespace {

const std::uint32_t white = 0xFFFFFF;
const std::uint32_t black = 0x000000;

// The largest difference of one colour channel.
int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

bool dark(std::uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
}

// The back buffer's top-left region is what is presented onto the client
// area: pixel for pixel, or the client squeezed into the whole buffer when
// it is larger.
struct client_mapping {
    const picture& p;
    dimensions client;
    std::uint32_t rgb(double x, double y) const
    {
        const double sx = std::min(1.0, double(p.width) / client.width);
        const double sy = std::min(1.0, double(p.height) / client.height);
        return p.rgb(static_cast<UINT>(x * sx), static_cast<UINT>(y * sy));
    }
};

// Where a point of the 320 x 240 splash image lands when the image is
// stretched over `picture_size` centred in `client`.
struct splash_mapping {
    client_mapping screen;
    dimensions picture_size;
    std::uint32_t rgb(double image_x, double image_y) const
    {
        const double left = (screen.client.width - picture_size.width) / 2.0;
        const double top = (screen.client.height - picture_size.height) / 2.0;
        return screen.rgb(left + image_x * picture_size.width / 320.0, top + image_y * picture_size.height / 240.0);
    }
    // Dark pixels in a band of the image, sampled every two image pixels.
    int dark_pixels(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) count += dark(rgb(x + 0.5, y + 0.5)) ? 1 : 0;
        return count;
    }
};

// A one-pixel checkerboard over ramps that tell each row and column apart.
std::uint32_t pattern_texel(int x, int y)
{
    const std::uint32_t check = ((x ^ y) & 1) != 0 ? 0xC0C0C0 : 0x000000;
    return check ^ (std::uint32_t(x & 0x3F) << 16) ^ (std::uint32_t(y & 0x3F) << 8) ^ std::uint32_t((x + y) & 0x3F);
}

// Where a w x h pattern whose first texel is at (left, top) does not show
// within a `client`-sized area of `p`: empty when it shows everywhere.
std::string pattern_mismatch(const picture& p, dimensions client, int left, int top, int w, int h)
{
    int wrong = 0;
    std::string first;
    for (int y = std::max(0, -top); y < std::min(h, client.height - top); ++y) {
        for (int x = std::max(0, -left); x < std::min(w, client.width - left); ++x) {
            const std::uint32_t seen = p.rgb(left + x, top + y);
            if (seen == pattern_texel(x, y)) continue;
            if (wrong++ == 0)
                first = testing::PrintToString(x) + "," + testing::PrintToString(y) + ": " +
                        testing::PrintToString(seen) + " for " + testing::PrintToString(pattern_texel(x, y));
        }
    }
    return wrong == 0 ? std::string() : testing::PrintToString(wrong) + " wrong, first at " + first;
}

class frame_test : public ::testing::Test {
protected:
    frame_test() : harness(player_harness::with_device), player(harness.player())
    {
        player_procedure = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            player.main_window.get_handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&any_size)));
    }
    ~frame_test() override
    {
        ::SetWindowLongPtrW(player.main_window.get_handle(), GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(player_procedure));
    }

    // The system keeps the window within the sizes the player allows (its
    // monitor at most); here it takes any size asked, as a window across a
    // monitor larger than the adapter's display mode would have.
    static LRESULT CALLBACK any_size(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        const LRESULT result = ::CallWindowProcW(player_procedure, window, message, wparam, lparam);
        if (message == WM_GETMINMAXINFO) {
            MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = POINT{0, 0};
            info->ptMaxTrackSize = POINT{16384, 16384};
        }
        return result;
    }
    static inline WNDPROC player_procedure = nullptr;

    // A frame is laid out in the client area the window has: the window
    // gets one of `window`, and the player keeps the sizes (kept first, so
    // that the window's own handler finds nothing to refit).
    void show_at(dimensions window, dimensions picture)
    {
        keep_sizes(window, picture);
        ASSERT_TRUE(::SetWindowPos(player.main_window.get_handle(), nullptr, 0, 0, window.width, window.height,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        keep_sizes(window, picture);
        const dimensions client = client_size();
        ASSERT_EQ(window.width, client.width);
        ASSERT_EQ(window.height, client.height);
    }
    void keep_sizes(dimensions window, dimensions picture)
    {
        utility::scoped_lock hold(player.size_lock);
        player.window_size = window;
        player.picture_size = picture;
    }
    dimensions client_size()
    {
        RECT client = {};
        EXPECT_TRUE(::GetClientRect(player.main_window.get_handle(), &client));
        return dimensions{client.right, client.bottom};
    }
    // A render target, as the presenter's textures are, holding the pattern.
    // Written in system memory (the extended device has no managed pool)
    // and copied to the card.
    IDirect3DTexture9Ptr patterned_video(int w, int h)
    {
        IDirect3DTexture9Ptr written, video;
        EXPECT_EQ(S_OK,
                  player.device->CreateTexture(w, h, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &written, nullptr));
        if (!written) return video;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(S_OK, written->LockRect(0, &locked, nullptr, 0));
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row =
                reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < w; ++x) row[x] = 0xFF000000 | pattern_texel(x, y);
        }
        EXPECT_EQ(S_OK, written->UnlockRect(0));
        EXPECT_EQ(S_OK, player.device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                     &video, nullptr));
        if (video) EXPECT_EQ(S_OK, player.device->UpdateTexture(written, video));
        return video;
    }
    // A texture that stands for the presenter's, holding a frame that was
    // presented into it, and the presenter that hands it to the frame.
    void present_video(IDirect3DTexture9* texture)
    {
        video_owner = new allocator_presenter(nullptr, player.device);
        allocator_presenter* presenter = static_cast<allocator_presenter*>(video_owner.GetInterfacePtr());
        presenter->textures[player.allocator_id] = texture;
        presenter->presented.insert(player.allocator_id);
        player.presenter = presenter;
        player.has_video = true;
    }
    void unload_video()
    {
        player.has_video = false;
        player.presenter = nullptr;
        video_owner = nullptr;
        player.render();
    }

    player_harness harness;
    tolvik& player;
    IVMRSurfaceAllocator9Ptr video_owner;
};

struct layout_case {
    const char* name;
    dimensions window;
    dimensions picture;
};

TEST_F(frame_test, with_nothing_loaded_the_splash_fills_the_picture_with_black_around_it)
{
    const layout_case cases[] = {
        {"start-up sizes", {640, 480}, {640, 480}},
        {"larger window", {1024, 768}, {640, 480}},
        {"wide picture", {1024, 768}, {800, 450}},
        {"odd margins", {641, 483}, {640, 480}},
        {"a window larger than the back buffer", {2400, 1350}, {2000, 1200}},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        show_at(c.window, c.picture);
        debug_capture capture;
        player.render();
        // No frame failed.
        const std::vector<std::string> failures = render_test::frame_failures(capture.lines());
        EXPECT_TRUE(failures.empty()) << failures[0];

        const picture p = read_back_buffer(player.device);
        const client_mapping screen{p, c.window};
        const splash_mapping splash{screen, c.picture};
        // The image's white background reaches its four corners.
        EXPECT_EQ(white, splash.rgb(3, 3));
        EXPECT_EQ(white, splash.rgb(316, 3));
        EXPECT_EQ(white, splash.rgb(3, 236));
        EXPECT_EQ(white, splash.rgb(316, 236));
        // Upright: the name in dark letters across the middle, the small
        // line at the lower right and nothing at the upper right.
        EXPECT_GT(splash.dark_pixels(90, 95, 230, 130), 100);
        EXPECT_EQ(0, splash.dark_pixels(0, 0, 320, 80));
        int grey = 0;
        for (int x = 250; x < 312; ++x) grey += splash.rgb(x, 227) != white ? 1 : 0;
        EXPECT_GT(grey, 5);
        for (int x = 250; x < 312; ++x) EXPECT_EQ(white, splash.rgb(x, 12));

        // Black margins outside the picture.
        const double margin_x = (c.window.width - c.picture.width) / 2.0;
        const double margin_y = (c.window.height - c.picture.height) / 2.0;
        if (margin_x >= 2) {
            EXPECT_EQ(black, screen.rgb(margin_x - 2, c.window.height / 2.0));
            EXPECT_EQ(black, screen.rgb(c.window.width - margin_x + 1, c.window.height / 2.0));
        }
        if (margin_y >= 2) {
            EXPECT_EQ(black, screen.rgb(c.window.width / 2.0, margin_y - 2));
            EXPECT_EQ(black, screen.rgb(c.window.width / 2.0, c.window.height - margin_y + 1));
        }
    }
}

TEST_F(frame_test, after_a_device_reset_frames_are_drawn_again_with_the_splash)
{
    show_at({640, 480}, {640, 480});
    player.render();
    IDirect3DDevice9* old_device = player.device.GetInterfacePtr();
    player.reset_device();
    ASSERT_TRUE(player.device);
    ASSERT_NE(old_device, player.device.GetInterfacePtr());

    debug_capture capture;
    player.render();
    const picture p = read_back_buffer(player.device);
    // The caption is built again on the new device; nothing else is traced.
    for (const std::string& line : capture.lines())
        EXPECT_TRUE(render_test::is_caption_fallback(line)) << line;
    const client_mapping screen{p, player.window_size};
    const splash_mapping splash{screen, player.picture_size};
    EXPECT_EQ(white, splash.rgb(3, 3));
    EXPECT_EQ(white, splash.rgb(316, 236));
    EXPECT_GT(splash.dark_pixels(90, 95, 230, 130), 100);
}

TEST_F(frame_test, a_picture_of_800_by_450_in_1024_by_768_leaves_112_and_159_pixel_margins)
{
    show_at({1024, 768}, {800, 450});
    // Whatever the buffer held before, the bars are black.
    IDirect3DSurface9Ptr back_buffer;
    ASSERT_EQ(S_OK, player.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    ASSERT_EQ(S_OK, player.device->ColorFill(back_buffer, nullptr, 0xFF123456));
    player.render();
    const picture p = read_back_buffer(player.device);
    const client_mapping screen{p, player.window_size};
    EXPECT_EQ(black, screen.rgb(110, 384));
    EXPECT_EQ(white, screen.rgb(114, 384));
    EXPECT_EQ(white, screen.rgb(1024 - 114, 384));
    EXPECT_EQ(black, screen.rgb(1024 - 110, 384));
    EXPECT_EQ(black, screen.rgb(512, 157));
    EXPECT_EQ(white, screen.rgb(512, 161));
    EXPECT_EQ(white, screen.rgb(512, 768 - 161));
    EXPECT_EQ(black, screen.rgb(512, 768 - 157));
}

TEST_F(frame_test, a_video_texture_takes_the_splash_images_place_until_it_goes)
{
    const std::uint32_t green = 0x00C800;
    IDirect3DTexture9Ptr video;
    ASSERT_EQ(S_OK, player.device->CreateTexture(64, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                 &video, nullptr));
    IDirect3DSurface9Ptr level;
    ASSERT_EQ(S_OK, video->GetSurfaceLevel(0, &level));
    ASSERT_EQ(S_OK, player.device->ColorFill(level, nullptr, 0xFF000000 | green));
    level = nullptr;

    // The scene draws the texture it holds over the whole picture.
    ASSERT_EQ(S_OK, player.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
    ASSERT_EQ(S_OK, player.device->BeginScene());
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, 640.0f, 480.0f, 0.0f, 1.0f);
    ASSERT_EQ(S_OK, player.device->SetTransform(D3DTS_PROJECTION, &projection));
    player.scene->video_texture = video;
    player.scene->render(player.picture_size, player.window_size, false);
    ASSERT_EQ(S_OK, player.device->EndScene());
    picture p = read_back_buffer(player.device);
    EXPECT_EQ(green, p.rgb(5, 5));
    EXPECT_EQ(green, p.rgb(p.width / 2, p.height / 2));
    EXPECT_EQ(green, p.rgb(p.width - 5, p.height - 5));

    // Without video the frame hands the scene no texture: the splash is back.
    player.render();
    p = read_back_buffer(player.device);
    EXPECT_EQ(white, p.rgb(5, 5));
    EXPECT_FALSE(player.scene->video_texture);
    EXPECT_EQ(1u, test_support::reference_count(video));
}

// The presenter's texture for a stream holds undefined video memory until a
// frame is presented into it: a list that ended reloads its first entry
// stopped, and a device change while paused initialises the stream again.
// Until a frame has come the splash shows.
TEST_F(frame_test, a_video_texture_is_shown_only_once_a_frame_was_presented_into_it)
{
    const std::uint32_t green = 0x00C800;  // what the new texture happens to hold
    const std::uint32_t blue = 0x2040C0;   // the frame
    test_support::fake_notify notify(player.device);
    IVMRSurfaceAllocator9Ptr owner(new allocator_presenter(nullptr, player.device));
    allocator_presenter* presenter = static_cast<allocator_presenter*>(owner.GetInterfacePtr());
    ASSERT_EQ(S_OK, presenter->AdviseNotify(&notify));
    player.presenter = presenter;
    player.has_video = true;
    auto initialise_stream = [&] {
        VMR9AllocationInfo info = {};
        info.dwFlags = VMR9AllocFlag_OffscreenSurface;
        info.dwWidth = 640;
        info.dwHeight = 480;
        info.Format = D3DFMT_X8R8G8B8;
        info.Pool = D3DPOOL_DEFAULT;
        DWORD count = 1;
        ASSERT_EQ(S_OK, presenter->InitializeDevice(player.allocator_id, &info, &count));
        IDirect3DSurface9Ptr level;
        ASSERT_EQ(S_OK, presenter->get_texture(player.allocator_id)->GetSurfaceLevel(0, &level));
        ASSERT_EQ(S_OK, player.device->ColorFill(level, nullptr, 0xFF000000 | green));
    };
    auto shown = [&] {
        player.render();
        return read_back_buffer(player.device).rgb(320, 240);
    };

    initialise_stream();
    EXPECT_EQ(white, shown());

    IDirect3DSurface9Ptr frame;
    ASSERT_EQ(S_OK, player.device->CreateOffscreenPlainSurface(640, 480, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &frame,
                                                               nullptr));
    ASSERT_EQ(S_OK, player.device->ColorFill(frame, nullptr, 0xFF000000 | blue));
    VMR9PresentationInfo presented = {};
    presented.lpSurf = frame;
    presented.szAspectRatio = {640, 480};
    ASSERT_EQ(S_OK, presenter->PresentImage(player.allocator_id, &presented));
    EXPECT_EQ(blue, shown());

    initialise_stream();
    EXPECT_EQ(white, shown());
    ASSERT_EQ(S_OK, presenter->PresentImage(player.allocator_id, &presented));
    EXPECT_EQ(blue, shown());

    player.has_video = false;
    player.presenter = nullptr;
    presenter->on_device_lost();
    ASSERT_EQ(S_OK, presenter->AdviseNotify(nullptr));
}

// A frame the size of the window, shown at 100 %: every window pixel is the
// video pixel under it, unfiltered, also when the margins are odd.
TEST_F(frame_test, at_100_percent_every_video_pixel_reaches_one_window_pixel_as_it_is)
{
    const int w = 320;
    const int h = 240;
    // The frame reaches the scene through a presenter, as a played one does.
    IDirect3DTexture9Ptr video = patterned_video(w, h);
    ASSERT_TRUE(video);
    present_video(video);

    const struct {
        const char* name;
        dimensions window;
        int left, top;  // where the picture's first pixel is, or would be
    } cases[] = {
        {"the window's size", {w, h}, 0, 0},
        {"even margins", {w + 40, h + 20}, 20, 10},
        {"odd margins", {w + 41, h + 21}, 20, 10},
        {"a window smaller than the picture: cropped", {w - 41, h - 20}, -21, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show_at(c.window, {w, h});
        debug_capture capture;
        player.render();
        const picture p = read_back_buffer(player.device);
        EXPECT_EQ("", pattern_mismatch(p, c.window, c.left, c.top, w, h));
        // The margins stay black, right up to the picture.
        if (c.left > 0) {
            EXPECT_EQ(black, p.rgb(c.left - 1, c.top + h / 2));
            EXPECT_EQ(black, p.rgb(c.left + w, c.top + h / 2));
            EXPECT_EQ(black, p.rgb(c.left + w / 2, c.top - 1));
            EXPECT_EQ(black, p.rgb(c.left + w / 2, c.top + h));
        }
    }
    unload_video();
}

// At 100 % of a video of odd size the player keeps the odd window size and
// asks the system for the even one below it. The frame is the client area
// the window has, one texel to a pixel (the odd texel column and row fall
// outside, left and above), and nothing is drawn beyond it: Present shows
// that region on the client area, and a region one pixel larger would be
// squeezed onto it.
TEST_F(frame_test, at_100_percent_of_an_odd_size_the_frame_is_the_client_area_the_window_has)
{
    const int w = 427;
    const int h = 241;
    IDirect3DTexture9Ptr video = patterned_video(w, h);
    ASSERT_TRUE(video);
    present_video(video);
    player.set_video_size(w, h);
    harness.pump(std::chrono::milliseconds(50));
    {
        utility::scoped_lock hold(player.size_lock);
        ASSERT_EQ(w, player.window_size.width);
        ASSERT_EQ(h, player.window_size.height);
        ASSERT_EQ(w, player.picture_size.width);
        ASSERT_EQ(h, player.picture_size.height);
    }
    const dimensions client = client_size();
    ASSERT_EQ(w - 1, client.width);
    ASSERT_EQ(h - 1, client.height);

    IDirect3DSurface9Ptr back_buffer;
    ASSERT_EQ(S_OK, player.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    player.render();  // the caption's first build traces its fallback
    const std::uint32_t marker = 0x123456;
    ASSERT_EQ(S_OK, player.device->ColorFill(back_buffer, nullptr, 0xFF000000 | marker));
    // Painted over: the next frame draws although nothing in it changed.
    player.ask_for_repaint();
    debug_capture capture;
    player.render();
    EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
    const picture p = read_back_buffer(player.device);
    EXPECT_EQ("", pattern_mismatch(p, client, -1, -1, w, h));
    for (int y = 0; y < client.height; y += 10) EXPECT_EQ(marker, p.rgb(client.width, y)) << y;
    for (int x = 0; x < client.width; x += 10) EXPECT_EQ(marker, p.rgb(x, client.height)) << x;
    unload_video();
}

// With nothing loaded the splash is drawn once at the picture's size and
// copied each frame: what the quad draws.
TEST_F(frame_test, the_splash_copied_each_frame_is_the_splash_the_quad_draws)
{
    const layout_case cases[] = {
        {"the window's size", {640, 480}, {640, 480}},
        {"letterboxed", {1024, 768}, {800, 450}},
        {"odd sizes", {701, 503}, {641, 481}},
        {"cropped", {500, 300}, {640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show_at(c.window, c.picture);
        player.render();
        ASSERT_TRUE(player.scene->splash_picture) << "the frame drew the splash itself";
        const picture copied = read_back_buffer(player.device);

        const frame_region region = region_for(c.window, copied.width, copied.height);
        ASSERT_EQ(S_OK, player.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        const D3DVIEWPORT9 viewport = {0, 0, region.width, region.height, 0.0f, 1.0f};
        ASSERT_EQ(S_OK, player.device->SetViewport(&viewport));
        ASSERT_EQ(S_OK, player.device->BeginScene());
        const D3DXMATRIX projection = frame_projection(c.window, region);
        ASSERT_EQ(S_OK, player.device->SetTransform(D3DTS_PROJECTION, &projection));
        player.scene->render(player.picture_size, player.window_size, false);
        ASSERT_EQ(S_OK, player.device->EndScene());
        const picture drawn = read_back_buffer(player.device);

        // The quad's texture coordinates are interpolated from where it
        // lies, so a channel may round one level apart in a few pixels.
        int different = 0;
        for (UINT y = 0; y < region.height; ++y)
            for (UINT x = 0; x < region.width; ++x)
                different += channel_distance(copied.rgb(x, y), drawn.rgb(x, y)) > 1;
        EXPECT_EQ(0, different);
    }
}

// A picture of another size than its texture, inside the window, is copied
// with filtering: what the quad draws, the same pixels in the same place.
TEST_F(frame_test, a_scaled_picture_copied_is_the_picture_the_quad_draws)
{
    const struct {
        const char* name;
        dimensions video;
        layout_case layout;
    } cases[] = {
        {"enlarged to the window", {320, 240}, {"", {640, 480}, {640, 480}}},
        {"enlarged, odd margins", {320, 240}, {"", {701, 503}, {641, 481}}},
        {"widened", {320, 240}, {"", {854, 480}, {854, 480}}},
        {"made smaller", {640, 480}, {"", {400, 300}, {320, 240}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9Ptr video = patterned_video(c.video.width, c.video.height);
        ASSERT_TRUE(video);
        present_video(video);
        show_at(c.layout.window, c.layout.picture);
        player.render();
        const picture copied = read_back_buffer(player.device);

        const frame_region region = region_for(c.layout.window, copied.width, copied.height);
        ASSERT_EQ(S_OK, player.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        const D3DVIEWPORT9 viewport = {0, 0, region.width, region.height, 0.0f, 1.0f};
        ASSERT_EQ(S_OK, player.device->SetViewport(&viewport));
        ASSERT_EQ(S_OK, player.device->BeginScene());
        const D3DXMATRIX projection = frame_projection(c.layout.window, region);
        ASSERT_EQ(S_OK, player.device->SetTransform(D3DTS_PROJECTION, &projection));
        ASSERT_EQ(video.GetInterfacePtr(), player.scene->video_texture.GetInterfacePtr());
        player.scene->render(player.picture_size, player.window_size, false);
        ASSERT_EQ(S_OK, player.device->EndScene());
        const picture drawn = read_back_buffer(player.device);

        int different = 0;
        std::string first;
        for (UINT y = 0; y < region.height; ++y)
            for (UINT x = 0; x < region.width; ++x)
                if (channel_distance(copied.rgb(x, y), drawn.rgb(x, y)) > 2 && different++ == 0)
                    first = testing::PrintToString(x) + "," + testing::PrintToString(y) + ": " +
                            testing::PrintToString(copied.rgb(x, y)) + " copied, " +
                            testing::PrintToString(drawn.rgb(x, y)) + " drawn";
        EXPECT_EQ(0, different) << first;
        unload_video();
    }
}

// The working set, which under Wine is the process's resident memory.
std::int64_t working_set()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    EXPECT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters));
    return static_cast<std::int64_t>(counters.WorkingSetSize);
}

// The bands' strips and the caption's mesh draw from one such buffer: Wine
// makes one for each kind of buffer a draw reads (docs/wine.md).
TEST_F(frame_test, the_bands_and_the_caption_cost_one_draw_call_buffer)
{
    const std::int64_t before = working_set();
    show_at({640, 480}, {640, 480});
    player.scene->set_mouse_position(300, 470);
    for (int i = 0; i < 10; ++i) player.render();
    player_controls& controls = *player.scene->controls;
    ASSERT_TRUE(controls.caption_mesh);
    ASSERT_TRUE(controls::reaches_below_top_edge(controls.caption_transform._42 + controls.caption_low, 480))
        << "the caption is not drawn";
    EXPECT_LT(working_set() - before, std::int64_t(96) << 20);
}

// A picture copied at its own size is under the controls, not over them.
TEST_F(frame_test, the_bands_are_drawn_over_a_picture_shown_at_its_own_size)
{
    const std::uint32_t green = 0x00C800;
    IDirect3DTexture9Ptr video;
    ASSERT_EQ(S_OK, player.device->CreateTexture(640, 480, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                 D3DPOOL_DEFAULT, &video, nullptr));
    IDirect3DSurface9Ptr level;
    ASSERT_EQ(S_OK, video->GetSurfaceLevel(0, &level));
    ASSERT_EQ(S_OK, player.device->ColorFill(level, nullptr, 0xFF000000 | green));
    level = nullptr;
    present_video(video);
    show_at({640, 480}, {640, 480});

    // The pointer on the bottom band: ten frames bring the bands in.
    player.scene->set_mouse_position(300, 470);
    for (int i = 0; i < 10; ++i) player.render();
    const picture shown = read_back_buffer(player.device);
    EXPECT_NE(green, shown.rgb(300, 460));
    EXPECT_NE(green, shown.rgb(30, 8));
    EXPECT_EQ(green, shown.rgb(320, 240));

    // Away from the bands they fade out and the whole picture shows.
    player.scene->set_mouse_position(320, 240);
    for (int i = 0; i < 10; ++i) player.render();
    const picture hidden = read_back_buffer(player.device);
    EXPECT_EQ(green, hidden.rgb(300, 460));
    EXPECT_EQ(green, hidden.rgb(30, 8));

    unload_video();
}

// A window without area (minimised, or sized to nothing) draws and presents
// nothing, traces nothing, and draws again when it comes back.
TEST_F(frame_test, a_window_without_area_draws_nothing_until_it_has_one)
{
    HWND window = player.main_window.get_handle();
    IDirect3DSurface9Ptr back_buffer;
    ASSERT_EQ(S_OK, player.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    const std::uint32_t marker = 0x123456;
    const struct {
        const char* name;
        dimensions window;
        bool minimise;
    } cases[] = {
        {"minimised", {640, 480}, true},
        {"no width", {0, 480}, false},
        {"no height", {640, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show_at(c.window, {640, 480});
        if (c.minimise) {
            ::ShowWindow(window, SW_MINIMIZE);
            ASSERT_TRUE(::IsIconic(window));
        }
        ASSERT_EQ(S_OK, player.device->ColorFill(back_buffer, nullptr, 0xFF000000 | marker));
        debug_capture capture;
        player.render();
        EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
        const picture p = read_back_buffer(player.device);
        EXPECT_EQ(marker, p.rgb(5, 5));
        EXPECT_EQ(marker, p.rgb(320, 240));

        if (c.minimise) ::ShowWindow(window, SW_RESTORE);
        show_at({640, 480}, {640, 480});
        player.render();
        EXPECT_EQ(white, read_back_buffer(player.device).rgb(5, 5));
    }
}

TEST_F(frame_test, with_nothing_loaded_the_controls_show_silence_and_no_position)
{
    player.scene->controls->volume_level = 0.7f;
    player.scene->controls->position_percent = 42.0f;
    player.render();
    EXPECT_EQ(0.0f, player.scene->controls->volume_level);
    EXPECT_EQ(-1.0f, player.scene->controls->position_percent);
    EXPECT_EQ(-1.0f, player.playback_percent());
}

// After a load that raised the player is stopped (or, on a failed playlist
// move, still playing or paused) without the graph's interfaces: its frames
// are drawn and presented, with silence and no position.
TEST_F(frame_test, a_loaded_state_without_the_graphs_interfaces_draws_its_frames)
{
    ASSERT_FALSE(player.basic_audio);
    ASSERT_FALSE(player.media_seeking);
    player.render();  // the caption's first build traces its fallback
    IDirect3DSurface9Ptr back_buffer;
    ASSERT_EQ(S_OK, player.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    const player_state states[] = {player_state::stopped, player_state::paused, player_state::playing};
    for (player_state state : states) {
        SCOPED_TRACE(static_cast<int>(state));
        ASSERT_EQ(S_OK, player.device->ColorFill(back_buffer, nullptr, 0xFF123456));
        player.ask_for_repaint();
        player.scene->controls->volume_level = 0.7f;
        player.scene->controls->position_percent = 42.0f;
        debug_capture capture;
        player.state = state;
        player.render();
        const float percent = player.playback_percent();
        player.state = player_state::unloaded;
        EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
        EXPECT_EQ(white, read_back_buffer(player.device).rgb(5, 5));
        EXPECT_EQ(0.0f, player.scene->controls->volume_level);
        EXPECT_EQ(-1.0f, player.scene->controls->position_percent);
        EXPECT_EQ(-1.0f, percent);
    }
}

TEST_F(frame_test, a_graph_that_cannot_tell_its_duration_gives_no_position)
{
    // The player's own graph manager, holding no filter: no duration to give.
    ASSERT_EQ(S_OK, player.graph->QueryInterface(__uuidof(IMediaSeeking),
                                                 reinterpret_cast<void**>(&player.media_seeking)));
    player.state = player_state::stopped;
    const float percent = player.playback_percent();
    player.state = player_state::unloaded;
    player.media_seeking = nullptr;
    EXPECT_EQ(-1.0f, percent);
}

TEST_F(frame_test, without_a_device_nothing_is_drawn_and_the_failure_traced)
{
    player.destroy_device();
    debug_capture capture;
    player.render();
    EXPECT_EQ((std::vector<std::string>{"void __cdecl tolvik::render(void) 80004003"}), capture.lines());
    try {
        player.scene->render(player.picture_size, player.window_size, false);
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(D3DERR_INVALIDCALL, e.Error());
    }
}

TEST_F(frame_test, a_drawing_failure_inside_the_scene_is_traced_there_and_the_frame_presented)
{
    // A picture enlarged beyond the window is drawn as a quad, and a strip
    // whose buffer is gone cannot be drawn.
    present_video(patterned_video(320, 240));
    show_at({640, 480}, {800, 600});
    player.scene->video_strip->invalidate_device_objects();
    debug_capture capture;
    player.render();
    EXPECT_EQ((std::vector<std::string>{"void __cdecl player_scene::render(void) 80004003"}), capture.lines());
    EXPECT_EQ(S_OK, player.scene->video_strip->restore_device_objects());
    unload_video();
}

TEST_F(frame_test, the_pointer_position_reaches_the_controls)
{
    player.scene->set_mouse_position(12, 34);
    EXPECT_EQ(12, player.scene->controls->mouse_position.x);
    EXPECT_EQ(34, player.scene->controls->mouse_position.y);
    player.scene->set_mouse_position(-1, -1);
    EXPECT_EQ(-1, player.scene->controls->mouse_position.x);
}

} // namespace
