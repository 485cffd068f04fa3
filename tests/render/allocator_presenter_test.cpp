/*
 * Drives an allocator-presenter for the VMR9 renderer on a real Direct3D 9 device, with a fake
 * renderer and a fake player as its two neighbours. The usual path is to initialise a stream,
 * fetch its surface with GetSurface, hand that surface to PresentImage, then check the texture,
 * the frame event and the sizes reported to the player. Reference counts are compared with a
 * baseline taken before the presenter exists, so a reference it keeps too long shows up as a
 * failure. Threaded tests hold a stream's lock or block inside the renderer's callback to show
 * which calls may wait for which. The last two tests run without a player, and one of them uses
 * the system's own renderer.
 */
#include "render/allocator_presenter.h"

#include "render/aspect_correction.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include "support/d3d_device.h"
#include "fake_allocator_notify.h"
#include "support/debug_capture.h"
#include "support/reference_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using test_support::fake_notify;
using test_support::reference_count;

// An arbitrary key for the stream under test. Tests use stream_id + 1 as a second or unknown
// stream, so the two must stay distinct.
const DWORD_PTR stream_id = 0xABCD;
// What the mixer hands over under Wine; the headers have no name for it.
const D3DFORMAT format_yv12 = static_cast<D3DFORMAT>(MAKEFOURCC('Y', 'V', '1', '2'));
// Expected start of a trace line; a space and the HRESULT in hex follow it. The text must match
// the traced signature character for character, so a changed parameter list has to be changed here
// too. DWORD_PTR is spelled as unsigned __int64, which holds for a 64-bit build.
const char initialize_device_signature[] =
    "long __cdecl allocator_presenter::InitializeDevice(unsigned __int64,struct _VMR9AllocationInfo *,unsigned long *)";
// Works as the string above does, for frames that fail while being copied.
const char present_image_signature[] =
    "long __cdecl allocator_presenter::PresentImage(unsigned __int64,struct _VMR9PresentationInfo *)";

// The player core's side: a stored video size and a frame event.
class fake_host : public presenter_host {
public:
    // The event is auto-reset and starts unsignalled, which frame_signalled depends on. The
    // starting size of 720x576 is what a test gets unless it assigns size itself.
    explicit fake_host(HWND window)
        : size{720, 576}, event(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), window(window)
    {
    }
    ~fake_host() { ::CloseHandle(event); }

    dimensions current_video_size() override { return size; }
    // Records the call and also changes what current_video_size answers next. A presenter that
    // compares the corrected width with the current one therefore sees its own correction on the
    // following frame, as it would with a real player.
    void set_video_size(int width, int height) override
    {
        sizes.push_back({width, height});
        size = {width, height};
    }
    HANDLE frame_event() override { return event; }
    picture_placement shown_placement() override { return placement; }
    HWND video_window() override { return window; }

    // Polls without waiting. A true answer consumes the signal because the event is auto-reset, so
    // a second call gives false until another frame is presented; loops rely on this to start each
    // pass unsignalled.
    bool frame_signalled() { return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    // Tests may assign this directly to set a starting size without adding an entry to sizes.
    dimensions size;
    std::vector<dimensions> sizes;
    // No picture: frames are converted at their own size.
    picture_placement placement;
    // Owned here: created in the constructor and closed in the destructor. The presenter only
    // borrows the handle through frame_event.
    HANDLE event;
    HWND window;
};

IDirect3DSurface9Ptr make_surface(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                  D3DPOOL pool = D3DPOOL_DEFAULT)
{
    IDirect3DSurface9Ptr surface;
    // EXPECT does not stop the test, so a failed creation is reported and an empty pointer is
    // returned to the caller.
    EXPECT_EQ(S_OK, device->CreateOffscreenPlainSurface(width, height, format, pool, &surface, nullptr));
    return surface;
}

// The texture's level 0 read back through system memory.
std::vector<D3DCOLOR> read_texture(IDirect3DDevice9* device, IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC description = {};
    EXPECT_EQ(S_OK, texture->GetLevelDesc(0, &description));
    IDirect3DSurface9Ptr level;
    EXPECT_EQ(S_OK, texture->GetSurfaceLevel(0, &level));
    // GetRenderTargetData needs a system memory surface of the same size and format as the source,
    // hence the copy is built from the level's own description.
    IDirect3DSurface9Ptr copy =
        make_surface(device, description.Width, description.Height, description.Format, D3DPOOL_SYSTEMMEM);
    std::vector<D3DCOLOR> pixels;
    // The checks above do not end the function, so empty pointers can get this far. The empty
    // vector then fails the caller's check of the pixel count.
    if (!level || !copy) return pixels;
    EXPECT_EQ(S_OK, device->GetRenderTargetData(level, copy));
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(S_OK, copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    for (UINT y = 0; y < description.Height; ++y) {
        // Rows are found by the pitch, which may be larger than width * 4. The cast takes pixels
        // to be 32 bits wide, as they are in the presenter's X8R8G8B8 texture.
        const D3DCOLOR* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        // The top byte of an X8R8G8B8 pixel carries no meaning, so it is cleared; expected values
        // compared exactly must have it cleared too.
        for (UINT x = 0; x < description.Width; ++x) pixels.push_back(row[x] & 0x00FFFFFF);
    }
    copy->UnlockRect();
    return pixels;
}

// Locks the whole surface and gives `write` its description and its locked
// rectangle; unlocks it after.
template <class writer>
HRESULT write_surface(IDirect3DSurface9* surface, writer write)
{
    D3DSURFACE_DESC description = {};
    HRESULT hr = surface->GetDesc(&description);
    // A failure here or in LockRect returns before `write` has run, leaving the surface's content
    // as it was.
    if (FAILED(hr)) return hr;
    D3DLOCKED_RECT locked = {};
    hr = surface->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    // The locked pointer is valid only during this call, so `write` must not keep it.
    write(description, locked);
    return surface->UnlockRect();
}

// YV12 is a full-size Y plane followed by the V and U planes at half size
// each way, each at half the Y pitch.
HRESULT fill_yv12(IDirect3DSurface9* surface, BYTE y, BYTE u, BYTE v)
{
    return write_surface(surface, [&](const D3DSURFACE_DESC& description, const D3DLOCKED_RECT& locked) {
        BYTE* plane = static_cast<BYTE*>(locked.pBits);
        // Fills row by row and only as wide as the picture, leaving any padding between width and
        // pitch alone.
        for (UINT row = 0; row < description.Height; ++row) memset(plane + row * locked.Pitch, y, description.Width);
        // With a pitch of 96 and a height of 64, the Y plane takes 6144 bytes. Each chroma plane
        // then has a pitch of 48 and 32 rows, so 1536 bytes: V starts at 6144 and U at 7680.
        plane += locked.Pitch * description.Height;
        const UINT chroma_pitch = locked.Pitch / 2;
        const UINT chroma_size = chroma_pitch * (description.Height / 2);
        for (UINT row = 0; row < description.Height / 2; ++row) {
            // V comes first in memory although the parameters are in y, u, v order. Swapping these
            // two lines would turn the red test colour into a bluish one.
            memset(plane + row * chroma_pitch, v, description.Width / 2);
            memset(plane + chroma_size + row * chroma_pitch, u, description.Width / 2);
        }
    });
}

// Compares blue, green and red one at a time and ignores the top byte. For example EF0E0F against
// F60707 differs by 7 in red, 7 in green and 8 in blue, which passes with a tolerance of 12 but
// not with 7.
bool near_colour(D3DCOLOR a, D3DCOLOR b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(difference) > tolerance) return false;
    }
    return true;
}

// One presenter per test on a real device, advised of a fake renderer. At
// the end the last reference must destroy it and give back every reference
// it took on the device and the renderer.
class presenter_test : public ::testing::Test {
protected:
    // The initialisers follow the declaration order of the members: host and notify take the
    // window and the device from d3d, so d3d has to be declared before them. It is also destroyed
    // after them.
    presenter_test() : host(d3d.window()), notify(d3d.device), presenter(nullptr), device_references(0) {}

    void SetUp() override
    {
        // Taken once the fake renderer has been built but before the presenter is, so the
        // difference at the end is down to the presenter and what was allocated for it.
        device_references = reference_count(d3d.device);
        presenter = new allocator_presenter(&host, d3d.device);
        // A new presenter starts with a count of zero. This first reference belongs to the test
        // and is the one TearDown gives back.
        ASSERT_EQ(1u, presenter->AddRef());
        ASSERT_EQ(S_OK, presenter->AdviseNotify(&notify));
    }

    void TearDown() override
    {
        // A test that releases the last reference itself must set the pointer to null, or this
        // would release a destroyed object.
        if (presenter != nullptr) {
            // Zero means nobody else still holds the presenter. A test body's own smart pointers
            // are already gone here, since its locals are destroyed before TearDown runs.
            EXPECT_EQ(0u, presenter->Release());
        }
        EXPECT_EQ(0, notify.references);
        if (d3d.device) {
            EXPECT_EQ(device_references, reference_count(d3d.device));
        }
    }

    // Fills in a request for `count` buffers and passes it on. The count is a copy, so a number
    // lowered by the renderer is not visible to the caller; tests look at notify or GetSurface for
    // that.
    HRESULT initialize(DWORD count, UINT width = 64, UINT height = 48, DWORD flags = VMR9AllocFlag_OffscreenSurface,
                       D3DFORMAT format = D3DFMT_X8R8G8B8, DWORD_PTR id = stream_id)
    {
        VMR9AllocationInfo info = {};
        info.dwFlags = flags;
        info.dwWidth = width;
        info.dwHeight = height;
        info.Format = format;
        info.Pool = D3DPOOL_DEFAULT;
        info.MinBuffers = count;
        info.szAspectRatio = {static_cast<LONG>(width), static_cast<LONG>(height)};
        info.szNativeSize = info.szAspectRatio;
        return presenter->InitializeDevice(id, &info, &count);
    }

    // The default ratio of 64:48 is 4:3, which on the host's 720x576 gives a width of 576 * 64 /
    // 48 = 768 and not 720. Tests that check reported sizes therefore pass a ratio of their own.
    HRESULT present(IDirect3DSurface9* surface, SIZE ratio = {64, 48}, DWORD_PTR id = stream_id)
    {
        VMR9PresentationInfo info = {};
        info.dwFlags = VMR9Sample_TimeValid;
        info.lpSurf = surface;
        info.szAspectRatio = ratio;
        return presenter->PresentImage(id, &info);
    }

    // Must stay the first member: host and notify are built from it.
    test_support::d3d_device d3d;
    fake_host host;
    fake_notify notify;
    // A plain pointer, because the tests count references by hand. It stands for exactly one
    // reference, taken in SetUp.
    allocator_presenter* presenter;
    // The device's count before the presenter was made, and the value it must return to after the
    // last release or a device loss.
    ULONG device_references;
};

TEST(aspect_corrected_width, follows_the_display_ratio_and_ignores_unusable_ones)
{
    // The expected width is height * cx / cy, truncated: 480 * 16 / 9 = 853.3 gives 853. If a
    // ratio part or the height is not positive, or the result does not fit, the video's own width
    // comes back. In the row of millions the product is 2,304,000,000, past the range of a signed
    // 32-bit int, although the result is just 576.
    struct {
        dimensions video;
        SIZE ratio;
        int width;
    } cases[] = {
        {{720, 576}, {16, 9}, 1024},
        {{720, 480}, {16, 9}, 853},          // NTSC widescreen: 32:27 pixels
        {{720, 576}, {4, 3}, 768},
        {{720, 576}, {720, 576}, 720},       // square pixels
        {{1920, 1080}, {16, 9}, 1920},
        {{720, 576}, {235, 100}, 1353},      // 1353.6 truncated
        {{720, 576}, {16, 0}, 720},          // no height: nothing to divide by
        {{720, 576}, {0, 9}, 720},           // would give a zero width
        {{720, 576}, {-16, 9}, 720},
        {{720, 576}, {16, -9}, 720},
        {{720, 0}, {16, 9}, 720},
        {{720, 576}, {4000000, 4000000}, 576},  // the product needs more than 32 bits
        {{720, 100000}, {100000, 1}, 720},      // the width would not fit in 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.width, aspect_corrected_width(c.video, c.ratio))
            << c.video.width << "x" << c.video.height << " at " << c.ratio.cx << ":" << c.ratio.cy;
    }
}

TEST_F(presenter_test, query_interface_gives_the_allocator_and_presenter_parts_only)
{
    // The conversions give different addresses for the different bases of one object, so the table
    // can check which part QueryInterface returned and not merely that it succeeded.
    IVMRSurfaceAllocator9* allocator_part = presenter;
    IVMRImagePresenter9* presenter_part = presenter;
    IVMRImagePresenterConfig9* config_part = presenter;
    // IUnknown must give the same pointer whichever part is asked, because COM uses it as the
    // object's identity. The config interface is refused although the class implements it, and so
    // are the interfaces it does not have.
    struct {
        const char* name;
        IID iid;
        void* expected;
    } cases[] = {
        {"IUnknown", __uuidof(IUnknown), allocator_part},
        {"IVMRSurfaceAllocator9", __uuidof(IVMRSurfaceAllocator9), allocator_part},
        {"IVMRImagePresenter9", __uuidof(IVMRImagePresenter9), presenter_part},
        {"IVMRImagePresenterConfig9", IID_IVMRImagePresenterConfig9, nullptr},
        {"IVMRSurfaceAllocatorNotify9", __uuidof(IVMRSurfaceAllocatorNotify9), nullptr},
        {"IVMRWindowlessControl9", IID_IVMRWindowlessControl9, nullptr},
        {"IMarshal", IID_IMarshal, nullptr},
    };
    // Every part answers alike, and a success adds one shared reference.
    IUnknown* parts[] = {allocator_part, presenter_part, config_part};
    for (IUnknown* part : parts) {
        for (const auto& c : cases) {
            // Starts as a junk value, so a refusal passes only if QueryInterface itself wrote null
            // to the output.
            void* object = reinterpret_cast<void*>(static_cast<uintptr_t>(0xBAD));
            const HRESULT hr = part->QueryInterface(c.iid, &object);
            EXPECT_EQ(c.expected != nullptr ? S_OK : E_NOINTERFACE, hr) << c.name;
            EXPECT_EQ(c.expected, object) << c.name;
            if (SUCCEEDED(hr)) {
                // Two references: the fixture's and the one just handed out. The count is read
                // through the allocator part whichever part answered, which shows that it is
                // shared.
                EXPECT_EQ(2u, reference_count(allocator_part)) << c.name;
                // The cast from void* is sound because a COM interface begins with the IUnknown
                // methods.
                static_cast<IUnknown*>(object)->Release();
            }
        }
        EXPECT_EQ(E_POINTER, part->QueryInterface(__uuidof(IUnknown), nullptr));
        EXPECT_EQ(1u, reference_count(allocator_part));
    }
}

TEST_F(presenter_test, the_three_parts_share_one_reference_count)
{
    IVMRSurfaceAllocator9* allocator_part = presenter;
    IVMRImagePresenter9* presenter_part = presenter;
    IVMRImagePresenterConfig9* config_part = presenter;
    // Each call's return value continues from the last call on another part, 2, 3, 4 and then back
    // down to 1. Separate counters per part would break the sequence at the second line.
    EXPECT_EQ(2u, presenter_part->AddRef());
    EXPECT_EQ(3u, config_part->AddRef());
    EXPECT_EQ(4u, allocator_part->AddRef());
    EXPECT_EQ(3u, presenter_part->Release());
    EXPECT_EQ(2u, config_part->Release());
    EXPECT_EQ(1u, allocator_part->Release());
}

TEST_F(presenter_test, the_last_release_gives_back_the_device_surfaces_and_renderer)
{
    ASSERT_EQ(S_OK, initialize(3));
    IDirect3DTexture9Ptr texture = presenter->get_texture(stream_id);
    utility::shared_section stream_lock = presenter->get_stream_lock(stream_id);
    ASSERT_TRUE(texture);
    ASSERT_TRUE(stream_lock);
    EXPECT_EQ(1, notify.references);
    // The presenter, its surfaces and its texture hold references on the device at this point, so
    // the count is above the baseline. The exact number is left open.
    EXPECT_LT(device_references, reference_count(d3d.device));

    EXPECT_EQ(0u, presenter->Release());
    // Keeps TearDown from releasing the destroyed presenter a second time.
    presenter = nullptr;
    // What the render path still holds outlives the presenter.
    EXPECT_EQ(1u, reference_count(texture));
    // One owner is left, the local one. Taking the lock afterwards shows that the section itself
    // lives on for a draw that fetched it earlier.
    EXPECT_EQ(1, stream_lock.use_count());
    { utility::scoped_lock hold(*stream_lock); }
    texture = nullptr;
    // TearDown checks that the device and the renderer are back where they were.
}

TEST_F(presenter_test, a_3d_render_target_request_asks_for_textures)
{
    // Only a 3D render target request gains the texture flag; it is added to the flags already
    // there and none is removed. Where the texture flag was given, the result is unchanged, and
    // requests of the other kinds pass through as they came.
    struct {
        DWORD given;
        DWORD asked;
    } cases[] = {
        {VMR9AllocFlag_OffscreenSurface, VMR9AllocFlag_OffscreenSurface},
        {VMR9AllocFlag_3DRenderTarget, VMR9AllocFlag_3DRenderTarget | VMR9AllocFlag_TextureSurface},
        {VMR9AllocFlag_3DRenderTarget | VMR9AllocFlag_TextureSurface,
         VMR9AllocFlag_3DRenderTarget | VMR9AllocFlag_TextureSurface},
        {VMR9AllocFlag_3DRenderTarget | VMR9AllocFlag_RGBDynamicSwitch,
         VMR9AllocFlag_3DRenderTarget | VMR9AllocFlag_TextureSurface | VMR9AllocFlag_RGBDynamicSwitch},
        {VMR9AllocFlag_DXVATarget, VMR9AllocFlag_DXVATarget},
        {VMR9AllocFlag_TextureSurface, VMR9AllocFlag_TextureSurface},
    };
    for (const auto& c : cases) {
        // Each pass initialises the same stream again, so the list is emptied to let the next
        // check see just the one request of this pass.
        notify.requests.clear();
        EXPECT_EQ(S_OK, initialize(1, 64, 48, c.given)) << std::hex << c.given;
        ASSERT_EQ(1u, notify.requests.size());
        EXPECT_EQ(c.asked, notify.requests[0].flags) << std::hex << c.given;
    }
}

TEST_F(presenter_test, initialize_device_refuses_bad_arguments_without_allocating)
{
    VMR9AllocationInfo info = {};
    info.dwFlags = VMR9AllocFlag_OffscreenSurface;
    info.dwWidth = 64;
    info.dwHeight = 48;
    info.Format = D3DFMT_X8R8G8B8;
    DWORD one = 1;
    DWORD none = 0;
    // Both pointers are checked before they are used, and a count of zero is refused without being
    // altered.
    EXPECT_EQ(E_POINTER, presenter->InitializeDevice(stream_id, &info, nullptr));
    EXPECT_EQ(E_POINTER, presenter->InitializeDevice(stream_id, nullptr, &one));
    EXPECT_EQ(E_INVALIDARG, presenter->InitializeDevice(stream_id, &info, &none));
    EXPECT_EQ(0u, none);
    // Advising null drops the renderer, which gives its reference back at once. Correct arguments
    // then fail with E_FAIL because there is nobody to allocate the surfaces.
    ASSERT_EQ(S_OK, presenter->AdviseNotify(nullptr));
    EXPECT_EQ(0, notify.references);
    EXPECT_EQ(E_FAIL, presenter->InitializeDevice(stream_id, &info, &one));

    EXPECT_TRUE(notify.requests.empty());
    EXPECT_FALSE(presenter->get_texture(stream_id));
    // StopPresenting answers E_FAIL for a stream that does not exist, so it serves here and in
    // other tests as a probe for leftovers of a refused or failed call.
    EXPECT_EQ(E_FAIL, presenter->StopPresenting(stream_id));
}

TEST_F(presenter_test, initialize_device_creates_the_surfaces_and_a_texture_of_the_exact_size)
{
    const DWORD count = 3;
    // The odd size of 333x197 would expose rounding to a power of two or to an even number.
    ASSERT_EQ(S_OK, initialize(count, 333, 197));
    ASSERT_EQ(count, notify.allocated.size());

    IDirect3DTexture9Ptr texture = presenter->get_texture(stream_id);
    ASSERT_TRUE(texture);
    EXPECT_EQ(1u, texture->GetLevelCount());
    D3DSURFACE_DESC description = {};
    ASSERT_EQ(S_OK, texture->GetLevelDesc(0, &description));
    EXPECT_EQ(333u, description.Width);
    EXPECT_EQ(197u, description.Height);
    EXPECT_EQ(D3DFMT_X8R8G8B8, description.Format);
    EXPECT_EQ(static_cast<DWORD>(D3DUSAGE_RENDERTARGET), description.Usage);
    EXPECT_EQ(D3DPOOL_DEFAULT, description.Pool);
    IDirect3DDevice9Ptr texture_device;
    ASSERT_EQ(S_OK, texture->GetDevice(&texture_device));
    // Compares the raw pointers: the texture must be on the very device the presenter was given.
    EXPECT_EQ(d3d.device.GetInterfacePtr(), texture_device.GetInterfacePtr());

    // The renderer gets its own buffers back, in its order, each with a new reference.
    for (DWORD i = 0; i < count; ++i) {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, i, 0, &surface)) << i;
        EXPECT_EQ(notify.allocated[i], surface) << i;
        // One reference is the presenter's and one is this caller's. The fake renderer's list of
        // allocated surfaces holds uncounted pointers, otherwise this would be 3.
        EXPECT_EQ(2u, reference_count(surface)) << i;
        surface->Release();
    }
    EXPECT_EQ(S_OK, presenter->StartPresenting(stream_id));
    EXPECT_EQ(S_OK, presenter->StopPresenting(stream_id));
}

TEST_F(presenter_test, get_surface_refuses_what_the_stream_does_not_have)
{
    // The presenter asks for 3 buffers and gets 2, yet index 2 gives a different error from index
    // 3. The range check goes by the number asked for, and a slot within it that was never filled
    // is reported as E_POINTER.
    notify.granted_count = 2;  // the renderer lowers the count it was asked for
    ASSERT_EQ(S_OK, initialize(3));
    struct {
        DWORD_PTR id;
        DWORD index;
        HRESULT result;
    } cases[] = {
        {stream_id, 0, S_OK},
        {stream_id, 1, S_OK},
        {stream_id, 2, E_POINTER},  // asked for but not allocated
        {stream_id, 3, E_FAIL},     // the buffer count
        {stream_id, 0xFFFFFFFF, E_FAIL},
        {stream_id + 1, 0, E_FAIL},
    };
    for (const auto& c : cases) {
        // A junk start value again, to show that a refusal clears the output.
        IDirect3DSurface9* surface = reinterpret_cast<IDirect3DSurface9*>(static_cast<uintptr_t>(0xBAD));
        EXPECT_EQ(c.result, presenter->GetSurface(c.id, c.index, 0, &surface)) << c.index;
        if (c.result == S_OK) {
            ASSERT_NE(nullptr, surface);
            // GetSurface hands out a counted reference; without this release TearDown would find
            // the device count too high.
            surface->Release();
        } else {
            EXPECT_EQ(nullptr, surface) << c.index;
        }
    }
    EXPECT_EQ(E_POINTER, presenter->GetSurface(stream_id, 0, 0, nullptr));
}

TEST_F(presenter_test, a_failed_allocation_is_traced_and_leaves_the_stream_uninitialised)
{
    notify.allocation_result = E_OUTOFMEMORY;
    // Has to exist before the call whose trace it is to catch.
    test_support::debug_capture capture;
    EXPECT_EQ(E_OUTOFMEMORY, initialize(2));
    // E_OUTOFMEMORY is 8007000e in hex: the renderer's error is both traced and returned
    // unchanged.
    EXPECT_TRUE(capture.contains_line(std::string(initialize_device_signature) + " 8007000e"));
    EXPECT_FALSE(presenter->get_texture(stream_id));
    EXPECT_EQ(E_FAIL, presenter->StopPresenting(stream_id));
    IDirect3DSurface9Ptr source = make_surface(d3d.device, 64, 48, D3DFMT_X8R8G8B8);
    // The failed allocation leaves no stream behind, so a frame is refused just as it is for an id
    // that was never initialised.
    EXPECT_EQ(E_FAIL, present(source));
}

TEST_F(presenter_test, a_failed_texture_keeps_the_new_surfaces_and_frames_fail_until_reinitialised)
{
    // Surfaces the device accepts, a texture larger than any it can create.
    notify.surface_width = 64;
    notify.surface_height = 48;
    test_support::debug_capture capture;
    // The stream is asked for at 100000x48 while the fake makes 64x48 surfaces. The allocation
    // thus succeeds and the texture creation after it fails, which is the half-finished state
    // wanted here.
    const HRESULT hr = initialize(1, 100000, 48);
    EXPECT_TRUE(FAILED(hr));
    // The error code depends on the driver, so the expected line is built from the result that
    // came back.
    std::ostringstream line;
    line << initialize_device_signature << ' ' << std::hex << static_cast<long>(hr);
    EXPECT_TRUE(capture.contains_line(line.str())) << line.str();

    IDirect3DSurface9Ptr surface;
    // The surfaces and the lock stay in place; only the texture is absent.
    EXPECT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &surface));
    EXPECT_FALSE(presenter->get_texture(stream_id));
    EXPECT_TRUE(presenter->get_stream_lock(stream_id));

    capture.clear();
    // E_POINTER stands for a known stream without a texture, where an unknown stream gives E_FAIL.
    // Unlike that refusal, this one is traced.
    EXPECT_EQ(E_POINTER, present(surface));
    EXPECT_TRUE(capture.contains_line(std::string(present_image_signature) + " 80004003"));
    EXPECT_FALSE(host.frame_signalled());

    EXPECT_EQ(S_OK, initialize(1));
    // The surface comes from the earlier allocation but still has a usable size: the presenter
    // copies from whatever surface the frame names.
    EXPECT_EQ(S_OK, present(surface));
}

TEST_F(presenter_test, initializing_again_replaces_surfaces_texture_and_lock)
{
    ASSERT_EQ(S_OK, initialize(2));
    IDirect3DTexture9Ptr old_texture = presenter->get_texture(stream_id);
    utility::shared_section old_lock = presenter->get_stream_lock(stream_id);
    std::vector<IDirect3DSurface9Ptr> old_surfaces(2);
    for (DWORD i = 0; i < 2; ++i) ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, i, 0, &old_surfaces[i]));
    ASSERT_TRUE(old_texture);
    ASSERT_TRUE(old_lock);

    // A scene draw holds the old lock while the renderer initialises again
    // on its own thread: the new allocation must not wait for that draw.
    HRESULT second = E_UNEXPECTED;
    // Manual reset, so the event stays set however late the wait begins.
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread renderer;
    {
        // The test thread plays the part of the draw, holding the lock it fetched before the
        // second initialisation.
        utility::scoped_lock drawing(*old_lock);
        renderer = std::thread([&] {
            second = initialize(2);
            ::SetEvent(done);
        });
        // Were the allocation to wait for the old lock, this would time out after 5 seconds and
        // report it; leaving the block would then free the lock and let the thread finish.
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(done, 5000)) << "the allocation waited for the draw";
        // The draw goes on with the old texture.
        D3DSURFACE_DESC description = {};
        EXPECT_EQ(S_OK, old_texture->GetLevelDesc(0, &description));
    }
    // Joined outside the block on purpose: a join while the lock is held could hang instead of
    // failing. It also makes `second` safe to read.
    renderer.join();
    ::CloseHandle(done);
    ASSERT_EQ(S_OK, second);

    // One entry in each table shows that the second initialisation replaced the first one's and
    // did not add to it.
    EXPECT_EQ(1u, presenter->surfaces.size());
    EXPECT_EQ(1u, presenter->textures.size());
    EXPECT_EQ(1u, presenter->stream_locks.size());
    EXPECT_EQ(2u, presenter->surfaces[stream_id].size());
    // Two surfaces from each initialisation; entries 2 and 3 are the new ones that GetSurface must
    // now return.
    ASSERT_EQ(4u, notify.allocated.size());
    for (DWORD i = 0; i < 2; ++i) {
        IDirect3DSurface9Ptr surface;
        ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, i, 0, &surface));
        EXPECT_EQ(notify.allocated[2 + i], surface.GetInterfacePtr());
        EXPECT_EQ(1u, reference_count(old_surfaces[i])) << "the presenter let go of the old buffer " << i;
    }
    IDirect3DTexture9Ptr new_texture = presenter->get_texture(stream_id);
    EXPECT_NE(old_texture.GetInterfacePtr(), new_texture.GetInterfacePtr());
    // The local pointer is the last holder, so the presenter has dropped its old texture. The old
    // lock is checked the same way below.
    EXPECT_EQ(1u, reference_count(old_texture));
    utility::shared_section new_lock = presenter->get_stream_lock(stream_id);
    EXPECT_NE(old_lock, new_lock);
    EXPECT_EQ(1, old_lock.use_count());
}

TEST_F(presenter_test, terminate_device_removes_the_stream)
{
    ASSERT_EQ(S_OK, initialize(2));
    ASSERT_EQ(S_OK, initialize(1, 32, 32, VMR9AllocFlag_OffscreenSurface, D3DFMT_X8R8G8B8, stream_id + 1));
    // Held across the termination to show that the presenter lets go of its share without
    // destroying a lock somebody is still using.
    utility::shared_section held = presenter->get_stream_lock(stream_id);

    EXPECT_EQ(S_OK, presenter->TerminateDevice(stream_id));
    // A second termination finds nothing and says so, rather than succeeding quietly.
    EXPECT_EQ(E_FAIL, presenter->TerminateDevice(stream_id));
    EXPECT_EQ(E_FAIL, presenter->StartPresenting(stream_id));
    EXPECT_EQ(E_FAIL, presenter->StopPresenting(stream_id));
    IDirect3DSurface9Ptr surface;
    EXPECT_EQ(E_FAIL, presenter->GetSurface(stream_id, 0, 0, &surface));
    EXPECT_FALSE(presenter->get_texture(stream_id));
    EXPECT_FALSE(presenter->get_stream_lock(stream_id));
    EXPECT_EQ(1, held.use_count());

    // The other stream is untouched.
    EXPECT_EQ(S_OK, presenter->StartPresenting(stream_id + 1));
    EXPECT_TRUE(presenter->get_texture(stream_id + 1));
    // An id that was never initialised is refused in the same way as one already terminated.
    EXPECT_EQ(E_FAIL, presenter->TerminateDevice(0));
}

TEST_F(presenter_test, present_image_copies_the_frame_into_the_texture_and_signals_it)
{
    // The renderer's YV12 is filled plane by plane (ColorFill writes wrong
    // colours into YV12 under Wine); the copy converts it to RGB.
    struct {
        D3DFORMAT format;
        D3DCOLOR rgb;  // for X8R8G8B8
        BYTE y, u, v;  // for YV12
        D3DCOLOR expected;
        int tolerance;
    } cases[] = {
        {D3DFMT_X8R8G8B8, D3DCOLOR_XRGB(0x33, 0x66, 0x99), 0, 0, 0, D3DCOLOR_XRGB(0x33, 0x66, 0x99), 0},
        // BT.601 grey and red; drivers differ in studio or full range
        // (Wine gives 7f7d7f and ef0e0f, studio range about 808080 and fe0000).
        {format_yv12, 0, 126, 128, 128, D3DCOLOR_XRGB(0x7F, 0x7F, 0x7F), 4},
        {format_yv12, 0, 81, 90, 240, D3DCOLOR_XRGB(0xF6, 0x07, 0x07), 12},
    };
    const UINT width = 96;
    const UINT height = 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << std::hex << c.format << " expected " << c.expected);
        // The stream is initialised anew for each row because the format of its surface changes;
        // the texture stays X8R8G8B8 throughout.
        ASSERT_EQ(S_OK, initialize(1, width, height, VMR9AllocFlag_OffscreenSurface, c.format));
        IDirect3DSurface9Ptr source;
        ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &source));
        if (c.format == D3DFMT_X8R8G8B8) {
            ASSERT_EQ(S_OK, d3d.device->ColorFill(source, nullptr, c.rgb));
        } else {
            ASSERT_EQ(S_OK, fill_yv12(source, c.y, c.u, c.v));
        }

        IDirect3DTexture9Ptr texture = presenter->get_texture(stream_id);
        IDirect3DSurface9Ptr level;
        ASSERT_EQ(S_OK, texture->GetSurfaceLevel(0, &level));
        // Black differs from each expected colour, so leftover video memory or a copy that never
        // happened cannot pass.
        ASSERT_EQ(S_OK, d3d.device->ColorFill(level, nullptr, D3DCOLOR_XRGB(0, 0, 0)));
        // Holds on later passes too, because the check after the previous frame consumed its
        // signal.
        EXPECT_FALSE(host.frame_signalled());

        ASSERT_EQ(S_OK, present(source, {static_cast<LONG>(width), static_cast<LONG>(height)}));
        EXPECT_TRUE(host.frame_signalled());
        const std::vector<D3DCOLOR> pixels = read_texture(d3d.device, texture);
        ASSERT_EQ(width * height, pixels.size());
        size_t wrong = 0;
        // Counts the bad pixels and checks once, which gives one message instead of up to 96 * 64
        // = 6144.
        for (D3DCOLOR pixel : pixels) {
            if (!near_colour(pixel, c.expected, c.tolerance)) ++wrong;
        }
        EXPECT_EQ(0u, wrong) << "first pixel " << std::hex << pixels[0];
    }
}

// A one-pixel black and white checkerboard in an X8R8G8B8 surface.
HRESULT fill_checkerboard(IDirect3DSurface9* surface)
{
    return write_surface(surface, [](const D3DSURFACE_DESC& description, const D3DLOCKED_RECT& locked) {
        for (UINT y = 0; y < description.Height; ++y) {
            D3DCOLOR* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            // The lowest bit of x ^ y is set when exactly one of the two is odd: (0,0) and (1,1)
            // are black, (1,0) and (0,1) white.
            for (UINT x = 0; x < description.Width; ++x) row[x] = ((x ^ y) & 1) != 0 ? 0xFFFFFFFF : 0xFF000000;
        }
    });
}

dimensions texture_size(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC description = {};
    EXPECT_EQ(S_OK, texture->GetLevelDesc(0, &description));
    return {static_cast<int>(description.Width), static_cast<int>(description.Height)};
}

picture_placement shown_at(dimensions picture)
{
    // Picture and client area get the same size, so a test describes a placement with a single
    // number pair.
    picture_placement placement;
    placement.picture = picture;
    placement.client = picture;
    placement.region = region_for(picture, 1920, 1080);
    return placement;
}

// A frame is converted at the size of a smaller picture. When the picture's
// size changes before the next frame (a resize while paused), the frame on
// the screen is converted again at once: at 100 % it is the frame itself,
// not the smaller texture enlarged. The renderer writes its next sample into
// its surface while paused, so the frame never comes from that surface.
TEST_F(presenter_test, a_frame_is_converted_at_the_size_it_is_shown_at_and_again_when_that_changes)
{
    const dimensions frame_size{64, 48};
    const dimensions half{32, 24};
    ASSERT_EQ(S_OK, initialize(1, frame_size.width, frame_size.height));
    IDirect3DSurface9Ptr source;
    ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &source));
    // One-pixel detail cannot survive being halved and enlarged again, so this pattern tells a
    // true full-size frame from a scaled-up small one.
    ASSERT_EQ(S_OK, fill_checkerboard(source));

    // Set before the frame is presented, since the presenter reads the host's placement to choose
    // the conversion size.
    host.placement = shown_at(half);
    ASSERT_EQ(S_OK, present(source));
    EXPECT_TRUE(host.frame_signalled());
    // Without a placement the current texture is returned; with one, it may be converted again
    // first. Asking for the size already in use must leave it at 32x24.
    EXPECT_EQ(half, texture_size(presenter->get_presented_texture(stream_id)));
    EXPECT_EQ(half, texture_size(presenter->get_presented_texture(stream_id, shown_at(half))));
    const D3DCOLOR next_sample = D3DCOLOR_XRGB(255, 0, 0);
    // Solid red now fills the renderer's surface, so a conversion taken from there instead of from
    // the kept frame would be visible below.
    ASSERT_EQ(S_OK, d3d.device->ColorFill(source, nullptr, next_sample));

    IDirect3DTexture9Ptr texture = presenter->get_presented_texture(stream_id, shown_at(frame_size));
    ASSERT_TRUE(texture);
    ASSERT_EQ(frame_size, texture_size(texture));
    // Compared exactly with the checkerboard, top byte cleared: at the frame's own size the
    // conversion must not filter or shift a single pixel.
    const std::vector<D3DCOLOR> pixels = read_texture(d3d.device, texture);
    ASSERT_EQ(static_cast<size_t>(frame_size.width * frame_size.height), pixels.size());
    size_t wrong = 0;
    for (int y = 0; y < frame_size.height; ++y)
        for (int x = 0; x < frame_size.width; ++x)
            if (pixels[y * frame_size.width + x] != (((x ^ y) & 1) != 0 ? 0xFFFFFFu : 0u)) ++wrong;
    EXPECT_EQ(0u, wrong);
    // Enlarged, the frame is shown scaled from its own size.
    EXPECT_EQ(frame_size, texture_size(presenter->get_presented_texture(stream_id, shown_at({128, 96}))));

    // Smaller again, from the whole frame the texture now holds: the
    // checkerboard filtered to grey, not the renderer's next sample.
    test_support::debug_capture capture;
    texture = presenter->get_presented_texture(stream_id, shown_at(half));
    ASSERT_TRUE(texture);
    EXPECT_EQ(half, texture_size(texture));
    size_t coloured = 0;
    // A filtered mix of black and white has equal red and blue, while the red sample has 255
    // against 0. Unequal channels therefore betray the wrong source.
    for (D3DCOLOR pixel : read_texture(d3d.device, texture))
        if (((pixel >> 16) & 0xFF) != (pixel & 0xFF)) ++coloured;
    EXPECT_EQ(0u, coloured);
    EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
    // The frame's own signal was consumed earlier, so this shows that converting an old frame
    // again does not announce a new one.
    EXPECT_FALSE(host.frame_signalled());

    presenter->on_device_lost();
    EXPECT_FALSE(presenter->get_presented_texture(stream_id, shown_at(half)));
}

TEST_F(presenter_test, a_frame_waits_for_a_draw_in_progress)
{
    ASSERT_EQ(S_OK, initialize(1));
    IDirect3DSurface9Ptr source;
    ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &source));
    utility::shared_section stream_lock = presenter->get_stream_lock(stream_id);

    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Starts as an error, so the final S_OK can only have come from the thread.
    HRESULT result = E_UNEXPECTED;
    std::thread streaming;
    {
        utility::scoped_lock drawing(*stream_lock);
        streaming = std::thread([&] {
            result = present(source);
            ::SetEvent(done);
        });
        // The timeout is the expected outcome: the frame must still be waiting for the stream's
        // lock after 200 ms, and must not have been announced.
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), ::WaitForSingleObject(done, 200));
        EXPECT_FALSE(host.frame_signalled());
    }
    // The lock went with the block above, so the frame now gets through. The join that follows
    // makes `result` safe to read.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(done, 5000));
    streaming.join();
    ::CloseHandle(done);
    EXPECT_EQ(S_OK, result);
    EXPECT_TRUE(host.frame_signalled());
}

TEST_F(presenter_test, the_frame_aspect_ratio_corrects_the_video_width_once)
{
    ASSERT_EQ(S_OK, initialize(1));
    IDirect3DSurface9Ptr source;
    ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &source));
    // `sizes` lists the changes the player should be told of. In the first row 576 * 16 / 9 = 1024
    // is reported once, and later frames work out the same width and report nothing. With 5:4 the
    // result is 576 * 5 / 4 = 720, already the stored width, so nothing is reported at all.
    struct {
        const char* name;
        dimensions stored;
        std::vector<SIZE> frames;
        std::vector<dimensions> sizes;
    } cases[] = {
        {"16:9 on 720x576", {720, 576}, {{16, 9}, {16, 9}, {16, 9}}, {{1024, 576}}},
        {"16:9 on 720x480, 32:27 pixels", {720, 480}, {{16, 9}, {16, 9}}, {{853, 480}}},
        {"given as the display size", {720, 480}, {{853, 480}, {16, 9}}, {{853, 480}}},
        {"square pixels", {720, 576}, {{720, 576}, {720, 576}}, {}},
        {"square pixels given reduced", {720, 576}, {{5, 4}}, {}},
        {"ratio changes mid-stream", {720, 576}, {{4, 3}, {4, 3}, {16, 9}}, {{768, 576}, {1024, 576}}},
        {"no ratio height", {720, 576}, {{16, 0}}, {}},
        {"no ratio at all", {720, 576}, {{0, 0}}, {}},
    };
    for (const auto& c : cases) {
        // The stream is shared by the rows, and the second begins with the ratio the first ended
        // on. A presenter that reacted only to a changed ratio, and not to the stored size, would
        // miss its correction.
        host.size = c.stored;
        host.sizes.clear();
        for (const SIZE& ratio : c.frames) EXPECT_EQ(S_OK, present(source, ratio)) << c.name;
        // Must be an ASSERT: the loop below indexes host.sizes by the expected length.
        ASSERT_EQ(c.sizes.size(), host.sizes.size()) << c.name;
        for (size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(c.sizes[i], host.sizes[i]) << c.name << " " << i;
    }
}

TEST_F(presenter_test, present_image_refuses_frames_it_cannot_take_without_touching_anything)
{
    // Made directly on the device, so there is a usable frame even while no stream exists.
    IDirect3DSurface9Ptr source = make_surface(d3d.device, 64, 48, D3DFMT_X8R8G8B8);
    const SIZE wide = {16, 9};  // would resize if the frame got that far
    VMR9PresentationInfo no_surface = {};
    no_surface.szAspectRatio = wide;
    test_support::debug_capture capture;

    EXPECT_EQ(E_POINTER, presenter->PresentImage(stream_id, nullptr));
    EXPECT_EQ(E_POINTER, presenter->PresentImage(stream_id, &no_surface));
    EXPECT_EQ(E_FAIL, present(source, wide));  // never initialised

    ASSERT_EQ(S_OK, initialize(1));
    EXPECT_EQ(E_FAIL, present(source, wide, stream_id + 1));
    ASSERT_EQ(S_OK, presenter->TerminateDevice(stream_id));
    EXPECT_EQ(E_FAIL, present(source, wide));

    ASSERT_EQ(S_OK, initialize(1));
    // A lost device removes the streams, so the refusal is the same as after a termination.
    presenter->on_device_lost();
    EXPECT_EQ(E_FAIL, present(source, wide));

    EXPECT_TRUE(host.sizes.empty());
    EXPECT_FALSE(host.frame_signalled());
    // These refusals are not traced by the presenter. Other debug output is tolerated, as only
    // lines naming the class count.
    for (const std::string& line : capture.lines()) EXPECT_EQ(std::string::npos, line.find("allocator_presenter")) << line;
}

// A texture the presenter has just made holds whatever the video memory
// held: the render path gets it only once a frame has been copied into it,
// and again only after the next frame when the stream is initialised anew.
TEST_F(presenter_test, a_texture_is_handed_out_for_showing_only_once_a_frame_was_presented_into_it)
{
    // One way for a presented texture to stop being valid for showing; `run` brings it about after
    // a frame has been presented.
    struct ending {
        const char* name;
        std::function<void()> run;
    };
    const ending endings[] = {
        {"initialised again (a new texture)", [this] { ASSERT_EQ(S_OK, initialize(1)); }},
        {"terminated", [this] { ASSERT_EQ(S_OK, presenter->TerminateDevice(stream_id)); }},
        {"device lost", [this] { presenter->on_device_lost(); }},
    };
    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        // Gives the presenter a device for each pass, whatever the previous ending did. In the
        // first pass no loss came before it, so a reset has to work without one.
        presenter->on_device_reset(d3d.device);
        ASSERT_EQ(S_OK, initialize(1));
        // The plain getter returns the texture as soon as it exists; the presented one stays empty
        // until a frame is in it.
        EXPECT_TRUE(presenter->get_texture(stream_id));
        EXPECT_FALSE(presenter->get_presented_texture(stream_id));
        IDirect3DSurface9Ptr source;
        ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &source));
        ASSERT_EQ(S_OK, present(source));
        source = nullptr;
        const IDirect3DTexture9Ptr shown = presenter->get_presented_texture(stream_id);
        ASSERT_TRUE(shown);
        // The host shows no picture here, so the frame is converted at its own size, straight into
        // the stream's texture.
        EXPECT_EQ(presenter->get_texture(stream_id).GetInterfacePtr(), shown.GetInterfacePtr());

        e.run();
        EXPECT_FALSE(presenter->get_presented_texture(stream_id));
    }
    // The last ending has already lost the device, so this also shows that a repeated loss is
    // accepted.
    presenter->on_device_lost();
}

TEST_F(presenter_test, device_loss_drops_everything_allocated_on_the_device)
{
    ASSERT_EQ(S_OK, initialize(2));
    utility::shared_section held = presenter->get_stream_lock(stream_id);

    presenter->on_device_lost();
    // Not even the presenter's own reference is left on the device.
    EXPECT_EQ(device_references, reference_count(d3d.device));
    EXPECT_EQ(E_FAIL, presenter->StartPresenting(stream_id));
    EXPECT_EQ(E_FAIL, presenter->StopPresenting(stream_id));
    IDirect3DSurface9Ptr surface;
    EXPECT_EQ(E_FAIL, presenter->GetSurface(stream_id, 0, 0, &surface));
    EXPECT_FALSE(presenter->get_texture(stream_id));
    EXPECT_FALSE(presenter->get_stream_lock(stream_id));
    EXPECT_EQ(1, held.use_count());
    { utility::scoped_lock hold(*held); }
}

TEST_F(presenter_test, device_reset_hands_the_new_device_to_the_renderer)
{
    // Local to the body and destroyed before TearDown, so the presenter must have let go of it by
    // the end of the test.
    test_support::d3d_device other;
    const ULONG other_references = reference_count(other.device);
    ASSERT_EQ(S_OK, initialize(1));

    presenter->on_device_lost();
    presenter->on_device_reset(other.device);
    // A single change is expected: advising the renderer in SetUp does not count as one.
    ASSERT_EQ(1u, notify.changes.size());
    EXPECT_EQ(other.device.GetInterfacePtr(), notify.changes[0].device);
    // The monitor is found from the host's video window, which the fixture took from d3d.
    EXPECT_EQ(::MonitorFromWindow(d3d.window(), MONITOR_DEFAULTTOPRIMARY), notify.changes[0].monitor);

    // The renderer initialises its stream again, now on the new device.
    EXPECT_EQ(E_FAIL, presenter->StartPresenting(stream_id));
    ASSERT_EQ(S_OK, initialize(1));
    EXPECT_EQ(S_OK, presenter->StartPresenting(stream_id));
    IDirect3DTexture9Ptr texture = presenter->get_texture(stream_id);
    IDirect3DDevice9Ptr texture_device;
    ASSERT_EQ(S_OK, texture->GetDevice(&texture_device));
    EXPECT_EQ(other.device.GetInterfacePtr(), texture_device.GetInterfacePtr());
    // The texture and its device pointer are dropped here, and the surface below, so that the
    // final count is not raised by the test's own references.
    texture_device = nullptr;
    texture = nullptr;

    IDirect3DSurface9Ptr source;
    ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &source));
    EXPECT_EQ(S_OK, present(source));
    source = nullptr;

    presenter->on_device_lost();
    EXPECT_EQ(other_references, reference_count(other.device));
}

// A renderer that, while it changes device, waits for its streaming thread,
// which meanwhile presents a frame (and so takes the presenter's lock).
TEST_F(presenter_test, the_renderer_changes_device_while_its_streaming_thread_can_present)
{
    test_support::d3d_device other;
    ASSERT_EQ(S_OK, initialize(1));
    IDirect3DSurface9Ptr frame;
    // Made before the loss and held by the test, because the presenter will have no surface to
    // offer when the thread needs one.
    ASSERT_EQ(S_OK, d3d.device->CreateOffscreenPlainSurface(64, 48, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &frame, nullptr));
    presenter->on_device_lost();

    // Atomic because the streaming thread writes it while this thread is still running.
    std::atomic<bool> presented(false);
    std::thread streaming;
    bool waited_in_time = false;
    // Run by the fake renderer while it handles the device change, so inside on_device_reset on
    // this thread.
    notify.while_changing = [&] {
        HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        streaming = std::thread([&, done] {
            // The stream is not initialised on the new device yet: refused,
            // but only once the presenter's lock is had.
            EXPECT_EQ(E_FAIL, present(frame));
            presented = true;
            ::SetEvent(done);
        });
        // If on_device_reset kept the presenter's lock while calling the renderer, the thread
        // could not get in. The time limit turns that deadlock into a false result.
        waited_in_time = ::WaitForSingleObject(done, 10000) == WAIT_OBJECT_0;
        ::CloseHandle(done);
    };
    presenter->on_device_reset(other.device);
    // Joined after on_device_reset has returned, when the thread can get the lock in either case.
    streaming.join();
    // The callback refers to locals of this body, while notify outlives it.
    notify.while_changing = nullptr;
    EXPECT_TRUE(waited_in_time) << "the streaming thread waited for the presenter's lock";
    EXPECT_TRUE(presented);
    ASSERT_EQ(1u, notify.changes.size());
    EXPECT_EQ(other.device.GetInterfacePtr(), notify.changes[0].device);
    presenter->on_device_lost();
}

TEST_F(presenter_test, device_reset_failures_reach_the_caller)
{
    // on_device_reset returns no HRESULT; its failures arrive as a _com_error that carries one.
    struct {
        const char* name;
        bool advised;
        HRESULT change_result;
    } cases[] = {
        {"renderer refuses", true, D3DERR_INVALIDCALL},
        {"no renderer", false, E_POINTER},
    };
    for (const auto& c : cases) {
        // In the row without a renderer the fake is set to succeed, so E_POINTER has to come from
        // the presenter itself.
        notify.change_result = c.advised ? c.change_result : S_OK;
        ASSERT_EQ(S_OK, presenter->AdviseNotify(c.advised ? &notify : nullptr));
        // S_OK matches neither row, so a missing exception is caught as well.
        HRESULT caught = S_OK;
        try {
            presenter->on_device_reset(d3d.device);
        } catch (const _com_error& error) {
            caught = error.Error();
        }
        EXPECT_EQ(c.change_result, caught) << c.name;
    }
}

TEST_F(presenter_test, rendering_prefs_read_back)
{
    // The value is only stored and handed back; reading it into a null pointer is refused.
    EXPECT_EQ(S_OK, presenter->SetRenderingPrefs(RenderPrefs9_DoNotRenderBorder));
    DWORD prefs = 0;
    EXPECT_EQ(S_OK, presenter->GetRenderingPrefs(&prefs));
    EXPECT_EQ(static_cast<DWORD>(RenderPrefs9_DoNotRenderBorder), prefs);
    EXPECT_EQ(E_POINTER, presenter->GetRenderingPrefs(nullptr));
}

// Without a player the frames are still copied; nothing is reported.
TEST(presenter_without_player, copies_frames_and_uses_the_primary_monitor)
{
    test_support::d3d_device d3d;
    fake_notify notify(d3d.device);
    {
        // The cast picks one base, since the class inherits IUnknown along several paths. The
        // smart pointer adds the first reference and, at the end of the block, releases the last.
        IVMRSurfaceAllocator9Ptr owner(static_cast<IVMRSurfaceAllocator9*>(new allocator_presenter(nullptr, d3d.device)));
        allocator_presenter* presenter = static_cast<allocator_presenter*>(owner.GetInterfacePtr());
        ASSERT_EQ(S_OK, presenter->AdviseNotify(&notify));
        DWORD count = 1;
        VMR9AllocationInfo info = {};
        info.dwFlags = VMR9AllocFlag_OffscreenSurface;
        info.dwWidth = 32;
        info.dwHeight = 32;
        info.Format = D3DFMT_X8R8G8B8;
        ASSERT_EQ(S_OK, presenter->InitializeDevice(stream_id, &info, &count));
        IDirect3DSurface9Ptr source;
        ASSERT_EQ(S_OK, presenter->GetSurface(stream_id, 0, 0, &source));
        ASSERT_EQ(S_OK, d3d.device->ColorFill(source, nullptr, D3DCOLOR_XRGB(0x10, 0x20, 0x30)));
        VMR9PresentationInfo frame = {};
        frame.lpSurf = source;
        // With a player this ratio would lead to a size report. Here there is none to tell, and
        // the frame must be copied all the same.
        frame.szAspectRatio = {16, 9};
        EXPECT_EQ(S_OK, presenter->PresentImage(stream_id, &frame));
        const std::vector<D3DCOLOR> pixels = read_texture(d3d.device, presenter->get_texture(stream_id));
        ASSERT_FALSE(pixels.empty());
        // The macro sets the top byte to FF, which read_texture clears, so it is masked off before
        // comparing.
        EXPECT_EQ(D3DCOLOR_XRGB(0x10, 0x20, 0x30) & 0x00FFFFFF, pixels[0]);

        presenter->on_device_reset(d3d.device);
        ASSERT_EQ(1u, notify.changes.size());
        const POINT origin = {0, 0};
        // Without a host there is no window to ask, so the renderer is given the primary monitor.
        EXPECT_EQ(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), notify.changes[0].monitor);
    }
    // Checked after the block, when the presenter is gone and must have returned its reference on
    // the renderer.
    EXPECT_EQ(0, notify.references);
}

// The platform's renderer in renderless mode takes the presenter through
// both of its interfaces, and lets it go when it is released the way the
// player releases it (its own reference first, then the renderer).
TEST(presenter_with_renderer, the_renderer_takes_the_presenter_and_lets_it_go)
{
    ASSERT_EQ(S_OK, ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // Declared before the COM pointers, so it runs after they have been destroyed, on early exits
    // through ASSERT too.
    utility::scope_guard uninitialise(::CoUninitialize);
    test_support::d3d_device d3d;
    const ULONG device_references = reference_count(d3d.device);

    IBaseFilterPtr renderer;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void**>(&renderer)));
    IVMRFilterConfig9Ptr config;
    ASSERT_EQ(S_OK, renderer->QueryInterface(__uuidof(IVMRFilterConfig9), reinterpret_cast<void**>(&config)));
    // Has to come before the allocator is advised: VMR9 accepts a custom allocator-presenter in
    // renderless mode.
    ASSERT_EQ(S_OK, config->SetRenderingMode(VMR9Mode_Renderless));
    IVMRSurfaceAllocatorNotify9Ptr notify;
    ASSERT_EQ(S_OK,
              renderer->QueryInterface(__uuidof(IVMRSurfaceAllocatorNotify9), reinterpret_cast<void**>(&notify)));

    allocator_presenter* presenter = new allocator_presenter(nullptr, d3d.device);
    IVMRSurfaceAllocator9Ptr owner(static_cast<IVMRSurfaceAllocator9*>(presenter));
    ASSERT_EQ(S_OK, notify->AdviseSurfaceAllocator(stream_id, owner));
    // The number of references the renderer takes is its own affair, so the check asks only for
    // more than ours.
    EXPECT_LT(1u, reference_count(owner)) << "the renderer holds the presenter";
    // From here the two hold each other: the renderer the presenter as its allocator, the
    // presenter the renderer's notify interface. The releases below have to undo that cycle.
    ASSERT_EQ(S_OK, presenter->AdviseNotify(notify));
    ASSERT_EQ(S_OK, notify->SetD3DDevice(d3d.device, ::MonitorFromWindow(d3d.window(), MONITOR_DEFAULTTOPRIMARY)));
    ASSERT_EQ(S_OK, config->SetNumberOfStreams(1));

    // Our reference goes first, leaving the renderer as the presenter's holder. The plain
    // `presenter` pointer must not be used after the renderer is released.
    owner = nullptr;
    notify = nullptr;
    config = nullptr;
    renderer = nullptr;
    // The presenter is gone with the renderer: its device reference is back.
    EXPECT_EQ(device_references, reference_count(d3d.device));
}

} // namespace
