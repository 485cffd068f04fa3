// Times the extruded caption mesh: the outline and extrusion alone, the whole
// create_text_mesh, and D3DX's own text mesh for comparison, for the default
// caption and a 259-character path, with the caption's 216-pixel outline font.
#include "controls/path_extruder.h"
#include "controls/path_outline.h"
#include "controls/text_mesh.h"
#include "support/d3d_device.h"
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The counter starts at an arbitrary point, so only differences between calls mean anything. Its
// rate is read once, on the first call: at 10,000,000 ticks a second, 25,000 ticks give 2.5 ms.
double now_ms()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / frequency;
}

struct timing {
    double min, median, max;
};

// Calls work runs + 1 times, so work must bear repeating; runs must be at least 1, because front()
// and back() need an element.
timing measure(int runs, const std::function<void()>& work)
{
    work();  // warm up: font cache, first D3DX calls
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = now_ms();
        work();
        times.push_back(now_ms() - start);
    }
    std::sort(times.begin(), times.end());
    // Index size / 2 is the exact middle of 5 times (index 2) but the upper of the two middle ones
    // of 20 (index 10).
    return {times.front(), times[times.size() / 2], times.back()};
}

void print(const char* what, const timing& t)
{
    std::printf("  %-34s min %8.2f ms  median %8.2f ms  max %8.2f ms\n", what, t.min, t.median, t.max);
}

std::wstring long_path()
{
    std::wstring path = L"C:\\Users\\tolvik\\Videos\\";
    const wchar_t* folders[] = {L"Family recordings", L"Summer holiday 2019", L"Camera roll (unsorted)",
                                L"Copied from the old laptop", L"Edited versions", L"Final cut"};
    for (const wchar_t* folder : folders) (path += folder) += L'\\';
    const std::wstring file = L"beach evening.avi";
    // The folders come to 137 characters and the name to 17, so 105 x's go before the name. The
    // subtraction is unsigned: with longer folders it could wrap to a huge count, and append would
    // throw.
    path.append(259 - path.size() - file.size(), L'x');
    path += file;
    return path;
}

void bench(IDirect3DDevice9* device, HDC dc, const wchar_t* label, const std::wstring& text, int runs)
{
    std::printf("%ls (%zu characters)\n", label, text.size());

    std::size_t contours = 0, points = 0, vertices = 0, triangles = 0;
    // Transparent mode keeps the background boxes out of the path, leaving only the glyph
    // outlines.
    const timing extrusion = measure(runs, [&] {
        ::SetBkMode(dc, TRANSPARENT);
        ::BeginPath(dc);
        ::TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        ::EndPath(dc);
        // A name before :: never finds a variable, so this means the namespace despite the timing
        // of the same name.
        const extrusion::PathOutline outline(dc);
        const extrusion::PathExtruder extruder(outline, 0.0f);
        contours = outline.contours.size();
        // Reset in every run, as the sum would otherwise grow over the warm-up and 20 runs to 21
        // times the count.
        points = 0;
        for (const auto& c : outline.contours) points += c.size();
        vertices = extruder.vertices.size();
        triangles = extruder.indices.size() / 3;
    });
    std::printf("  outline: %zu contours, %zu points; extruded: %zu vertices, %zu triangles\n", contours, points,
                vertices, triangles);
    print("path, outline and extrusion", extrusion);

    DWORD mesh_vertices = 0, mesh_faces = 0;
    HRESULT result = S_OK;
    const timing whole = measure(runs, [&] {
        ID3DXMesh* mesh = nullptr;
        result = create_text_mesh(device, dc, text.c_str(), 0.001f, 0.0f, &mesh);
        // The mesh is used only after success, and released in every run so that meshes do not
        // pile up; the release counts towards the time.
        if (SUCCEEDED(result)) {
            mesh_vertices = mesh->GetNumVertices();
            mesh_faces = mesh->GetNumFaces();
            mesh->Release();
        }
    });
    if (FAILED(result)) {
        std::printf("  create_text_mesh failed: %lx\n", static_cast<unsigned long>(result));
    } else {
        std::printf("  mesh after optimisation: %lu vertices, %lu faces\n", static_cast<unsigned long>(mesh_vertices),
                    static_cast<unsigned long>(mesh_faces));
        print("create_text_mesh", whole);
    }

    HRESULT d3dx_result = S_OK;
    const timing d3dx = measure(runs, [&] {
        ID3DXMesh* mesh = nullptr;
        d3dx_result = ::D3DXCreateTextW(device, dc, text.c_str(), 0.001f, 0.01f, &mesh, nullptr, nullptr);
        if (mesh) mesh->Release();
    });
    if (FAILED(d3dx_result))
        std::printf("  D3DXCreateTextW failed: %lx\n", static_cast<unsigned long>(d3dx_result));
    else
        print("D3DXCreateTextW (for comparison)", d3dx);
}

} // namespace

int main()
{
    try {
        test_support::d3d_device d3d;
        HDC dc = ::CreateCompatibleDC(nullptr);
        if (dc == nullptr) throw std::runtime_error("CreateCompatibleDC failed");
        utility::scope_guard delete_dc(::DeleteDC, dc);
        // A positive height is that of the cell, internal leading included. Raster fonts have no
        // outlines for a path, hence the TrueType precision. Without Verdana another face is
        // chosen, so the name printed below can differ.
        HFONT font = ::CreateFontW(216, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                                   CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, L"Verdana");
        if (font == nullptr) throw std::runtime_error("CreateFontW failed");
        utility::scope_guard delete_font(::DeleteObject, font);
        HGDIOBJ previous = ::SelectObject(dc, font);
        // Locals go in reverse order: the old font returns to the DC, then the new one is deleted,
        // then the DC. A font must not be deleted while a DC has it selected.
        utility::scope_guard restore_font(::SelectObject, dc, previous);

        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        wchar_t face[LF_FACESIZE] = {};
        ::GetTextFaceW(dc, LF_FACESIZE, face);
        std::printf("font: %ls, cell height %ld pixels\n", face, static_cast<long>(metrics.tmHeight));

        bench(d3d.device, dc, L"default caption", L"<(@) tolvik (@)>", 20);
        bench(d3d.device, dc, L"long path", long_path(), 5);
        return 0;
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
}
