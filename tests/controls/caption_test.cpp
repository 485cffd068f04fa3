// The caption: its text through loading and unloading, the shortening to the
// window's width (texts of any length), and its mesh: built by D3DX or, when
// that fails, by the outline extruder, released whenever it must be rebuilt.
#include "controls_device_fixture.h"

#include "support/debug_capture.h"
#include "support/reference_count.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using controls_test::controls_device_fixture;
using controls_test::recording_owner;
using controls_test::recording_player;
using test_support::reference_count;

// Far shorter than the 259 characters of the shortening buffer, so in the tests that use it the
// window's width decides whether it is shortened.
const std::wstring long_path =
    L"C:\\Users\\somebody\\Videos\\A rather long folder name\\Another long folder name\\holiday film.avi";

// The width of a text in the caption's 14-pixel measuring font.
int text_width(const std::wstring& text)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HFONT font = ::CreateFontW(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                               CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, L"Verdana");
    // The DC's first font is kept and selected back before the deletion, since a GDI font must not
    // be deleted while a DC still holds it.
    HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    return size.cx;
}

bool ends_with(const std::wstring& text, const std::wstring& end)
{
    // The size check keeps the unsigned subtraction from wrapping round when the text is the
    // shorter one. Unlike the file system's comparison, this one minds case.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// For failure messages: each wide character is simply converted to a char, so text outside ASCII
// does not survive.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// ---- The text ----

class caption_text : public ::testing::Test {
protected:
    // The controls are given pointers to these two. As fixture members they outlive the controls,
    // which each test creates as a local.
    recording_player player;
    recording_owner owner;
};

TEST_F(caption_text, starts_with_the_default_caption)
{
    // Construction alone fills both the full text and the shown one, and builds no mesh.
    player_controls controls(&player, &owner);
    EXPECT_EQ(L"<(@) tolvik (@)>", controls.caption_text);
    EXPECT_EQ(L"<(@) tolvik (@)>", controls.display_text);
    EXPECT_FALSE(controls.caption_mesh);
}

TEST_F(caption_text, is_shortened_to_the_windows_width)
{
    struct width_case {
        int window_width;
        bool shortened;
    };
    // 254 pixels of a 300-pixel window are left between the title spots.
    const width_case cases[] = {{300, true}, {1920, false}, {160, true}, {40, false}};
    // The room for the text is the window's width less 46. A width of 1920 leaves 1874 pixels,
    // enough for the whole path; 160 leaves 114, so it is shortened; 40 would leave minus 6, and
    // the text is then kept whole instead of being cut to nothing.
    for (const width_case& c : cases) {
        SCOPED_TRACE(c.window_width);
        player.size = {c.window_width, 200};
        player_controls controls(&player, &owner);
        controls.set_caption(long_path);
        // The full text stays untouched whatever is shown, so that a wider window can bring it
        // back.
        EXPECT_EQ(long_path, controls.caption_text);
        const std::wstring& shown = controls.display_text;
        if (!c.shortened) {
            // Wide enough, or narrower than the title's fixed parts: whole.
            EXPECT_EQ(long_path, shown);
            continue;
        }
        // The dots must replace folders in the middle: the drive letter and the whole file name
        // with its backslash are still there, and the result fits when measured.
        EXPECT_NE(std::wstring::npos, shown.find(L"...")) << narrow(shown);
        EXPECT_TRUE(ends_with(shown, L"\\holiday film.avi")) << narrow(shown);
        EXPECT_EQ(L'C', shown[0]) << narrow(shown);
        EXPECT_LE(text_width(shown), c.window_width - 46) << narrow(shown);
    }
}

TEST_F(caption_text, follows_the_window_when_it_is_resized)
{
    player.size = {300, 200};
    player_controls controls(&player, &owner);
    controls.set_caption(long_path);
    // Without a shortened text to begin with, the comparison after widening would prove nothing.
    ASSERT_NE(long_path, controls.display_text);
    player.size = {1024, 200};
    // The shown text is worked out again from the full one, not from what was shown before;
    // otherwise the folders dropped at 300 pixels could not return at 1024.
    controls.compact_caption();
    EXPECT_EQ(long_path, controls.display_text);
    player.size = {300, 200};
    controls.compact_caption();
    EXPECT_NE(long_path, controls.display_text);
}

TEST_F(caption_text, an_empty_text_restores_the_default)
{
    player_controls controls(&player, &owner);
    // Another text goes in first, so that the default seen afterwards comes from the empty text
    // and not from construction.
    controls.set_caption(L"D:\\clip.avi");
    EXPECT_EQ(L"D:\\clip.avi", controls.display_text);
    controls.set_caption(L"");
    EXPECT_EQ(L"<(@) tolvik (@)>", controls.caption_text);
    EXPECT_EQ(L"<(@) tolvik (@)>", controls.display_text);
}

TEST(caption_buffer, long_texts_are_cut_in_the_middle_to_fit_the_shortening_buffer)
{
    const std::wstring folder(40, L'f');
    std::wstring deep = L"C:\\";
    while (deep.size() < 600) deep += folder + L"\\";
    // The drive's 3 characters and fifteen folders of 41 (40 letters and a backslash) make 618,
    // the first length to reach 600; these 24 bring it to 642.
    deep += L"last folder\\the film.avi";
    const std::wstring url = L"http://example.com/" + std::wstring(500, L'u') + L"/clip.mp4";
    const std::wstring no_separators(700, L'x');
    const std::wstring trailing = L"C:\\" + std::wstring(300, L'y') + L"\\";

    struct buffer_case {
        const char* name;
        std::wstring text;
        std::wstring start;
        std::wstring end;
    };
    // Cuts fall at separators where there are some: the deep path keeps its first folder whole and
    // its last one. Without separators, 64 characters from the start, three dots and 192 from the
    // end make exactly 259. A backslash at the very end does not count as the start of a file
    // name, so the cut goes through the long name before it and leaves its last letters.
    const buffer_case cases[] = {
        {"a deep path keeps the drive and the file", deep, L"C:\\" + folder + L"\\...\\", L"\\last folder\\the film.avi"},
        {"a long URL keeps the host and the file", url, L"http://example.com/...", L"/clip.mp4"},
        {"a text without separators is cut plainly", no_separators, std::wstring(64, L'x'), std::wstring(192, L'x')},
        {"a trailing separator is kept", trailing, L"C:\\", std::wstring(20, L'y') + L"\\"},
    };
    for (const buffer_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring fitted = fit_shortening_buffer(c.text);
        EXPECT_LE(fitted.size(), 259u);
        // Finding the expected start at position 0 means the fitted text begins with it.
        EXPECT_EQ(0u, fitted.find(c.start));
        EXPECT_TRUE(ends_with(fitted, c.end)) << narrow(fitted);
        EXPECT_NE(std::wstring::npos, fitted.find(L"...")) << narrow(fitted);
    }
    EXPECT_EQ(259u, fit_shortening_buffer(no_separators).size());

    // What fits is left alone.
    const std::wstring fits(259, L'z');
    EXPECT_EQ(fits, fit_shortening_buffer(fits));
    EXPECT_EQ(L"", fit_shortening_buffer(L""));
    // One character over the limit is enough to cause a cut, and the result fills the 259
    // characters again.
    EXPECT_EQ(259u, fit_shortening_buffer(std::wstring(260, L'z')).size());
}

TEST_F(caption_text, a_text_longer_than_the_buffer_is_shown_with_its_file_name)
{
    std::wstring path = L"\\\\server\\share";
    while (path.size() < 1000) path += L"\\a folder of videos";
    // The share's 14 characters and 52 folders of 19 make 1002; with these 13 the path has 1015,
    // far beyond the buffer.
    path += L"\\the film.avi";
    // At 300 the pixels are the tighter limit. At 4000 there are 3954 pixels, about 15 for each of
    // 259 characters, so there the buffer's length is what shortens the text.
    for (int width : {300, 4000}) {
        SCOPED_TRACE(width);
        player.size = {width, 200};
        player_controls controls(&player, &owner);
        controls.set_caption(path);
        EXPECT_EQ(path, controls.caption_text);
        EXPECT_LE(controls.display_text.size(), 259u);
        EXPECT_TRUE(ends_with(controls.display_text, L"\\the film.avi")) << narrow(controls.display_text);
        EXPECT_LE(text_width(controls.display_text), width - 46);
    }
}

TEST(caption_cut, a_text_too_wide_even_when_shortened_loses_its_end)
{
    // Ten pixels a character, five for each half of a surrogate pair.
    auto width_of = [](const std::wstring& text) {
        // The measuring function is passed in, so the cut can be checked with round numbers and
        // without a font.
        unsigned width = 0;
        // The whole "or" is the condition, so either half of a pair adds 5 and any other character
        // adds 10.
        for (wchar_t c : text) width += IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c) ? 5 : 10;
        return width;
    };
    const std::wstring pair = L"\xD840\xDC00"; // U+20000, a CJK ideograph beyond the basic plane
    struct cut_case {
        const char* name;
        std::wstring text;
        unsigned available;
        std::wstring shown;
    };
    // At 69 pixels a fourth letter would need 70, so three stay. With 55, "ab", half a pair and
    // the dots would measure exactly 55, yet the half is dropped; at 60 the whole pair fits (20 +
    // 10 + 30). Below the 30 pixels of the full ellipsis, as many dots stay as fit: two at 25,
    // none at 5.
    const cut_case cases[] = {
        {"what fits stays", L"abcde", 50, L"abcde"},
        {"the end goes for the ellipsis", L"abcdefgh", 60, L"abc..."},
        {"the widest beginning that fits", L"abcdefgh", 69, L"abc..."},
        {"a pair is not split", L"ab" + pair + L"cdef", 55, L"ab..."},
        {"a whole pair is kept", L"ab" + pair + L"cdef", 60, L"ab" + pair + L"..."},
        {"only the ellipsis fits", L"abcdefgh", 30, L"..."},
        {"part of the ellipsis fits", L"abcdefgh", 25, L".."},
        {"nothing fits", L"abcdefgh", 5, L""},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, cut_to_width(c.text, c.available, width_of));
    }
}

TEST_F(caption_text, a_file_name_wider_than_the_bar_is_cut_at_its_end)
{
    // The shell keeps the whole file name, which alone is wider than the bar.
    const std::wstring path = L"C:\\Videos\\" + std::wstring(120, L'n') + L".avi";
    // Even 640 leaves only 594 pixels, less than 5 for each of the 120 letters, so at every width
    // the cut falls inside the name.
    for (int width : {160, 300, 640}) {
        SCOPED_TRACE(width);
        player.size = {width, 200};
        player_controls controls(&player, &owner);
        controls.set_caption(path);
        EXPECT_EQ(path, controls.caption_text);
        EXPECT_LE(text_width(controls.display_text), width - 46) << narrow(controls.display_text);
        // The dots now stand at the very end, after letters of the name: the extension is given
        // up, unlike in a path shortened at its folders.
        EXPECT_TRUE(ends_with(controls.display_text, std::wstring(5, L'n') + L"...")) << narrow(controls.display_text);
    }
}

// ---- The mesh ----

// D3DX's builder made to fail, handing back a mesh of its own as it does so.
struct failing_builder {
    // The members are static because the builder is passed as a plain function pointer and has no
    // object to write to. They therefore outlast a test, and SetUp resets the count and the mesh.
    static int calls;
    static std::wstring text;
    static float deviation;
    static float extrusion;
    static bool asked_for_more;
    // Holds a reference of its own, to be released by the test or by TearDown.
    static ID3DXMesh* handed_back;

    static HRESULT WINAPI build(IDirect3DDevice9* device, HDC, const wchar_t* t, float d, float e, ID3DXMesh** mesh,
                                ID3DXBuffer** adjacency, GLYPHMETRICSFLOAT* metrics)
    {
        ++calls;
        text = t;
        deviation = d;
        extrusion = e;
        asked_for_more = adjacency != nullptr || metrics != nullptr;
        // The box stands in for a half-finished result. The caller receives one reference and the
        // extra AddRef keeps another here, so the mesh stays alive and its count later tells
        // whether the caller released its share.
        if (SUCCEEDED(D3DXCreateBox(device, 1.0f, 1.0f, 1.0f, mesh, nullptr))) {
            handed_back = *mesh;
            handed_back->AddRef();
        }
        return E_FAIL;
    }
};
int failing_builder::calls = 0;
std::wstring failing_builder::text;
float failing_builder::deviation = 0.0f;
float failing_builder::extrusion = 0.0f;
bool failing_builder::asked_for_more = false;
ID3DXMesh* failing_builder::handed_back = nullptr;

// Opposite corners of a box along the axes, in the mesh's own units, before the scaling by 14.
struct mesh_box {
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
};

class caption_mesh : public controls_device_fixture {
protected:
    void SetUp() override
    {
        controls_device_fixture::SetUp();
        failing_builder::calls = 0;
        failing_builder::handed_back = nullptr;
    }

    void TearDown() override
    {
        // The kept mesh goes before the base class tears down, since a mesh holds on to the device
        // it was created with.
        if (failing_builder::handed_back != nullptr) failing_builder::handed_back->Release();
        failing_builder::handed_back = nullptr;
        controls_device_fixture::TearDown();
    }

    // The mesh's vertices: the box of their positions, and whether every
    // colour is opaque black.
    mesh_box inspect(ID3DXMesh* mesh, bool* all_black)
    {
        mesh_box box = {};
        void* data = nullptr;
        EXPECT_EQ(S_OK, mesh->LockVertexBuffer(D3DLOCK_READONLY, &data));
        // Leaves all_black unwritten, so a caller that set it to false fails its colour check as
        // well.
        if (data == nullptr) return box;
        const DWORD stride = mesh->GetNumBytesPerVertex();
        EXPECT_EQ(S_OK, D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(data), mesh->GetNumVertices(), stride,
                                               &box.low, &box.high));
        *all_black = true;
        const unsigned char* vertex = static_cast<const unsigned char*>(data);
        // Each vertex is three floats of position, 12 bytes, followed by the colour, hence the
        // offset of 12. A mesh without vertices would pass as black.
        for (DWORD i = 0; i < mesh->GetNumVertices(); ++i, vertex += stride)
            *all_black = *all_black && *reinterpret_cast<const DWORD*>(vertex + 12) == 0xFF000000;
        EXPECT_EQ(S_OK, mesh->UnlockVertexBuffer());
        return box;
    }

    void expect_measured(const mesh_box& box)
    {
        // The size is the box scaled by 14 with the fraction dropped: a box reaching from 0 to
        // 1.05 gives 14.7, so 14. Each edge is scaled before the subtraction, as the order can
        // change the last bits of a float and so the truncated result.
        EXPECT_EQ(static_cast<LONG>(box.high.x * 14.0f - box.low.x * 14.0f), controls->caption_size.cx);
        EXPECT_EQ(static_cast<LONG>(box.high.y * 14.0f - box.low.y * 14.0f), controls->caption_size.cy);
    }

    // Black pixels in the middle of the shown title bar.
    int caption_pixels(const render_test::picture& p)
    {
        // Looks at a strip 80 pixels wide and 16 high. The mask drops the low four bits of each
        // channel, so values up to 15 still count as black and slight blending does no harm.
        int count = 0;
        for (UINT y = 0; y < 16; ++y)
            for (UINT x = width / 2 - 40; x < width / 2 + 40; ++x) count += (p.rgb(x, y) & 0xF0F0F0) == 0;
        return count;
    }
};

TEST_F(caption_mesh, d3dx_builds_a_black_mesh_of_positions_and_colours)
{
    // Installed before the build, so that the check at the end covers it: a successful build must
    // trace nothing.
    test_support::debug_capture capture;
    controls->calculate_caption();
    ASSERT_TRUE(controls->caption_mesh);
    ID3DXMesh* mesh = controls->caption_mesh;
    EXPECT_EQ(static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE), mesh->GetFVF());
    // Three floats and one colour make 16 bytes, the layout that inspect() reads.
    EXPECT_EQ(16u, mesh->GetNumBytesPerVertex());
    EXPECT_TRUE(mesh->GetOptions() & D3DXMESH_32BIT);
    EXPECT_GT(mesh->GetNumFaces(), 0u);
    bool black = false;
    const mesh_box box = inspect(mesh, &black);
    EXPECT_TRUE(black);
    expect_measured(box);
    // D3DX's text is 0.01 deep and starts at the base line, which the
    // parentheses reach below.
    EXPECT_NEAR(0.01f, box.high.z - box.low.z, 1e-4f);
    EXPECT_LT(box.low.y, 0.0f);
    // About 14 pixels high and a good deal wider.
    EXPECT_GT(controls->caption_size.cy, 10);
    // The range is loose because letters reach above and below the base line by amounts that
    // depend on the font.
    EXPECT_LT(controls->caption_size.cy, 25);
    EXPECT_GT(controls->caption_size.cx, 60);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(caption_mesh, a_failing_d3dx_is_traced_and_the_extruder_builds_it)
{
    // Replaces the builder for this controls object before its first build, so D3DX's own never
    // runs here.
    controls->build_text = &failing_builder::build;
    test_support::debug_capture capture;
    controls->calculate_caption();

    EXPECT_EQ(1, failing_builder::calls);
    EXPECT_EQ(L"<(@) tolvik (@)>", failing_builder::text);
    EXPECT_FLOAT_EQ(0.001f, failing_builder::deviation);
    EXPECT_FLOAT_EQ(0.01f, failing_builder::extrusion);
    // Both optional results must be passed as null.
    EXPECT_FALSE(failing_builder::asked_for_more);
    // Whatever the failing builder handed back is let go.
    ASSERT_NE(nullptr, failing_builder::handed_back);
    // The one reference left is the test's own: calculate_caption released the mesh it was handed
    // although the call reported failure.
    EXPECT_EQ(1u, reference_count(failing_builder::handed_back));

    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(1u, lines.size());
    // The line names the function and gives the HRESULT in hexadecimal; 80004005 is the E_FAIL
    // returned by the builder.
    EXPECT_EQ("void __cdecl player_controls::calculate_caption(void) 80004005", lines[0]);

    ASSERT_TRUE(controls->caption_mesh);
    EXPECT_EQ(static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE), controls->caption_mesh->GetFVF());
    bool black = false;
    const mesh_box box = inspect(controls->caption_mesh, &black);
    EXPECT_TRUE(black);
    expect_measured(box);
    // The extruder's: flat, its box starting at the origin, one unit a cell.
    EXPECT_EQ(0.0f, box.high.z - box.low.z);
    EXPECT_NEAR(0.0f, box.low.x, 1e-5f);
    EXPECT_NEAR(0.0f, box.low.y, 1e-5f);
    EXPECT_GT(controls->caption_size.cy, 8);
    // One cell is one unit high and the scale is 14, so letters inside the cell cannot measure
    // more than 14.
    EXPECT_LE(controls->caption_size.cy, 14);
    EXPECT_GT(controls->caption_size.cx, 60);

    // And it is shown.
    EXPECT_GT(caption_pixels(frames(12, {100, 5})), 20);
}

// D3DX's own builder, counted.
struct counting_builder {
    static int calls;
    static HRESULT WINAPI build(IDirect3DDevice9* device, HDC dc, const wchar_t* t, float d, float e, ID3DXMesh** mesh,
                                ID3DXBuffer** adjacency, GLYPHMETRICSFLOAT* metrics)
    {
        // Only counts, then passes everything on, so the result is D3DX's own.
        ++calls;
        return D3DXCreateTextW(device, dc, t, d, e, mesh, adjacency, metrics);
    }
};
int counting_builder::calls = 0;

TEST_F(caption_mesh, a_caption_without_outline_draws_nothing_is_built_once_and_the_bands_stay)
{
    struct builder_case {
        const char* name;
        text_mesh_builder builder;
        // Points at the chosen builder's static counter. Both cases run within one fixture, so the
        // loop clears the counter itself; SetUp does not run between them.
        int* calls;
    };
    const builder_case cases[] = {{"D3DX", &counting_builder::build, &counting_builder::calls},
                                  {"a failing D3DX", &failing_builder::build, &failing_builder::calls}};
    for (const builder_case& c : cases) {
        SCOPED_TRACE(c.name);
        controls->build_text = c.builder;
        *c.calls = 0;
        // Blanks have no outline for the extruder.
        controls->set_caption(L"   ");
        test_support::debug_capture capture;
        // The pointer in the bottom band brings both bands in.
        frame();
        // Whatever the failed build traces must come in this first frame; the count is compared
        // again after the later ones.
        const size_t first_frame_lines = capture.lines().size();
        const render_test::picture shown = frames(12, {100, static_cast<LONG>(height) - 20});
        EXPECT_FALSE(controls->caption_mesh);
        // A missing mesh alone must not cause a rebuild, or a caption without outline would be
        // tried and traced again at every frame.
        EXPECT_EQ(1, *c.calls) << "built once, not every frame";
        EXPECT_EQ(first_frame_lines, capture.lines().size()) << "later frames trace nothing";
        EXPECT_LE(first_frame_lines, 2u);
        // The bands must have come in fully before the pixels below can tell anything about them.
        EXPECT_EQ(1.0f, controls->opacity);
        // The panel under the pointer and the title bar are drawn; no caption letters.
        EXPECT_NE(0u, shown.rgb(4, height - 20)) << "no panel";
        EXPECT_NE(0u, shown.rgb(60, height - 37)) << "no panel";
        EXPECT_NE(0u, shown.rgb(30, 8)) << "no title bar";
        EXPECT_EQ(0, caption_pixels(shown));

        // A text with letters is built at the next frame.
        controls->build_text = &D3DXCreateTextW;
        // The new text also ends the state in which no build is tried, so the next frame calls the
        // builder again.
        controls->set_caption(L"D:\\clip.avi");
        // Drops the lines of the blank caption's build; what is captured from here on belongs to
        // the next frame.
        capture.clear();
        frame();
        EXPECT_TRUE(controls->caption_mesh);
        EXPECT_TRUE(capture.lines().empty());
        // The test's reference is given up here, and the pointer is cleared so that TearDown does
        // not release it a second time.
        if (c.builder == &failing_builder::build && failing_builder::handed_back != nullptr) {
            failing_builder::handed_back->Release();
            failing_builder::handed_back = nullptr;
        }
    }
}

TEST_F(caption_mesh, is_built_once_and_released_only_when_it_must_be_rebuilt)
{
    frame();
    // Holding a reference keeps the mesh alive, so its address cannot be reused by a new one and
    // comparing pointers is conclusive.
    ID3DXMeshPtr first = controls->caption_mesh;
    ASSERT_TRUE(first);
    frame();
    EXPECT_EQ(first.GetInterfacePtr(), controls->caption_mesh.GetInterfacePtr()) << "not rebuilt per frame";

    // A new text releases it; the same text again keeps the rebuilt one.
    controls->set_caption(L"D:\\clip.avi");
    EXPECT_FALSE(controls->caption_mesh);
    // Only the test's reference remains, so the controls really let go of the mesh.
    EXPECT_EQ(1u, reference_count(first));
    frame();
    ID3DXMeshPtr second = controls->caption_mesh;
    ASSERT_TRUE(second);
    controls->set_caption(L"D:\\clip.avi");
    EXPECT_EQ(second.GetInterfacePtr(), controls->caption_mesh.GetInterfacePtr());
    // The loop's first pass finds this same mesh again, as the repeated text kept it. A reference
    // still held here would make its count 2 there.
    second = nullptr;

    // An empty text releases it every time, the default already shown or not.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        frame();
        ID3DXMeshPtr built = controls->caption_mesh;
        ASSERT_TRUE(built);
        // The first pass replaces the clip's name, the second the default by itself. Unlike a
        // repeated text with letters, the empty one releases the mesh both times.
        controls->set_caption(L"");
        EXPECT_FALSE(controls->caption_mesh);
        EXPECT_EQ(1u, reference_count(built));
    }

    // So does a new window width.
    frame();
    ID3DXMeshPtr third = controls->caption_mesh;
    ASSERT_TRUE(third);
    // The window has not been resized here: the call alone releases the mesh, without comparing
    // widths.
    controls->compact_caption();
    EXPECT_FALSE(controls->caption_mesh);
    EXPECT_EQ(1u, reference_count(third));
}

TEST_F(caption_mesh, a_device_loss_releases_it_and_the_next_frame_rebuilds_it)
{
    frames(12, {100, 5});
    ID3DXMeshPtr before = controls->caption_mesh;
    ASSERT_TRUE(before);
    ASSERT_EQ(S_OK, controls->invalidate_device_objects());
    EXPECT_FALSE(controls->caption_mesh);
    EXPECT_EQ(1u, reference_count(before));
    // Gives up the last reference, so the old mesh is gone before the device objects are restored.
    before = nullptr;

    ASSERT_EQ(S_OK, controls->restore_device_objects());
    // A single frame is enough for the letters to show, as the title bar had already come in
    // before the loss.
    const render_test::picture shown = frame();
    EXPECT_TRUE(controls->caption_mesh);
    EXPECT_GT(caption_pixels(shown), 20);

    // Deleting the device objects, as the player's end does, lets it go too.
    ID3DXMeshPtr after = controls->caption_mesh;
    // Called without invalidating first, so this call has to release the mesh by itself.
    controls->delete_device_objects();
    EXPECT_FALSE(controls->caption_mesh);
    EXPECT_EQ(1u, reference_count(after));
}

TEST_F(caption_mesh, is_centred_at_the_top_edge_and_rides_up_with_the_title_bar)
{
    frames(12, {100, 5});
    const SIZE size = controls->caption_size;
    // A reference to the live matrix, which later frames change; the size above is a copy.
    const D3DXMATRIX& m = controls->caption_transform;
    EXPECT_EQ(14.0f, m._11);
    EXPECT_EQ(14.0f, m._22);
    EXPECT_EQ(1.0f, m._33);
    // Half the width to the left of the centre: a caption 101 pixels wide starts at -50.5.
    EXPECT_EQ(size.cx * -0.5f, m._41);
    // The origin is the window's centre and y points up. In a window 200 high, a caption of 14 is
    // placed at 86, which is 14 below the top edge at 100.
    EXPECT_EQ(height * 0.5f - size.cy, m._42);

    // A pointer outside the window sends the title bar away. The caption moves up with it by 16:
    // in the same example from 86 to 102, past the top edge.
    frames(10, {-1, -1});
    EXPECT_EQ(height * 0.5f + 16.0f - size.cy, controls->caption_transform._42);
}

} // namespace
