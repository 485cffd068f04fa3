// The caption: the medium's name in the title bar, shortened to the window's
// width and built as a black 3D text mesh, by D3DX or else by the program's
// own outline extruder.
#include "controls/mesh_optimisation.h"
#include "controls/player_controls.h"
#include "controls/text_mesh.h"

#include "utility/com_error.h"
#include "utility/scope_guard.h"
#include "utility/scoped_lock.h"

#include <shlwapi.h>

#include <cstring>

const wchar_t default_caption[] = L"<(@) tolvik (@)>";

namespace {

// PathCompactPathW works in a MAX_PATH buffer: 259 units and the terminator.
const size_t shortening_buffer = MAX_PATH;
const size_t longest_text = shortening_buffer - 1;

const wchar_t ellipsis[] = L"...";
const size_t ellipsis_length = 3;

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The fonts differ only in size and quality.
HFONT create_caption_font(int height, DWORD quality)
{
    return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                         CLIP_DEFAULT_PRECIS, quality, 0, L"Verdana");
}

} // namespace

std::wstring fit_shortening_buffer(const std::wstring& text)
{
    if (text.size() <= longest_text) return text;

    // The end (the file name) gets the larger share, the beginning (drive,
    // share or host) the rest.
    const size_t room = longest_text - ellipsis_length;
    const size_t head_room = room / 4;
    size_t head = head_room;
    size_t tail_start = text.size() - (room - head_room);

    // Cut both at separators, each kept on its side, so that the ellipsis
    // stands for whole components: "C:\Videos\...\film.avi".
    for (size_t i = head; i > 0; --i) {
        if (is_separator(text[i - 1])) {
            head = i;
            break;
        }
    }
    for (size_t i = tail_start; i + 1 < text.size(); ++i) {
        if (is_separator(text[i])) {
            tail_start = i;
            break;
        }
    }
    return text.substr(0, head) + ellipsis + text.substr(tail_start);
}

std::wstring cut_to_width(const std::wstring& text, unsigned available,
                          const std::function<unsigned(const std::wstring&)>& width_of)
{
    if (width_of(text) <= available) return text;
    for (size_t kept = text.size(); kept-- > 0;) {
        // A low surrogate begins no character; cutting before it would leave half a pair.
        if (kept > 0 && IS_LOW_SURROGATE(text[kept])) continue;
        std::wstring cut = text.substr(0, kept) + ellipsis;
        if (width_of(cut) <= available) return cut;
    }
    std::wstring dots(ellipsis);
    while (!dots.empty() && width_of(dots) > available) dots.pop_back();
    return dots;
}

void player_controls::set_caption(const std::wstring& text)
{
    utility::scoped_lock hold(lock);
    // Compared before the default is substituted: an empty text always
    // rebuilds.
    if (text == caption_text) return;
    caption_text = text.empty() ? std::wstring(default_caption) : text;
    release_caption();
    compact_caption();
}

void player_controls::compact_caption()
{
    utility::scoped_lock hold(lock);
    HDC dc = ::CreateCompatibleDC(nullptr);
    utility::scope_guard delete_dc(::DeleteDC, dc);
    HFONT font = create_caption_font(static_cast<int>(caption_scale), CLEARTYPE_QUALITY);
    utility::scope_guard delete_font(::DeleteObject, static_cast<HGDIOBJ>(font));
    // Selected back before the font is deleted, so that the deletion succeeds.
    HGDIOBJ previous = ::SelectObject(dc, font);
    utility::scope_guard reselect(::SelectObject, dc, previous);

    const std::wstring fitting = fit_shortening_buffer(caption_text);
    wchar_t buffer[shortening_buffer] = {};
    std::memcpy(buffer, fitting.data(), fitting.size() * sizeof(wchar_t));

    // A window narrower than the title bar's fixed parts gives a negative
    // width, which reads as a large unsigned one: the text stays whole.
    const int fixed = static_cast<int>(layout.title_left_width + layout.caption_left_gap + layout.caption_right_gap
                                       + layout.title_right_width);
    const int available = player->window_size().width - fixed;
    ::PathCompactPathW(dc, buffer, static_cast<UINT>(available));
    display_text = cut_to_width(buffer, static_cast<UINT>(available), [dc](const std::wstring& text) {
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<unsigned>(size.cx);
    });
    release_caption();
}

void player_controls::release_caption()
{
    utility::scoped_lock hold(lock);
    caption_mesh = nullptr;
    caption_attempted = false;
}

void player_controls::calculate_caption()
{
    utility::scoped_lock hold(lock);
    caption_attempted = true;
    HDC dc = ::CreateCompatibleDC(nullptr);
    utility::scope_guard delete_dc(::DeleteDC, dc);
    HFONT font = create_caption_font(216, PROOF_QUALITY);
    utility::scope_guard delete_font(::DeleteObject, static_cast<HGDIOBJ>(font));
    HGDIOBJ previous = ::SelectObject(dc, font);
    utility::scope_guard reselect(::SelectObject, dc, previous);

    ID3DXMeshPtr built;
    try {
        ID3DXMesh* made = nullptr;
        const HRESULT hr = build_text(device, dc, display_text.c_str(), 0.001f, 0.01f, &made, nullptr, nullptr);
        built.Attach(made);
        utility::com_check(hr);
    } catch (const _com_error& e) {
        utility::trace_com_error("void __cdecl player_controls::calculate_caption(void)", e);
        built = nullptr;
        ID3DXMesh* made = nullptr;
        utility::com_check(create_text_mesh(device, dc, display_text.c_str(), 0.001f, 0.0f, &made));
        built.Attach(made);
    }

    // Positions and colours only; the normals and texture coordinates go.
    caption_mesh = nullptr;
    ID3DXMesh* clone = nullptr;
    utility::com_check(built->CloneMeshFVF(D3DXMESH_32BIT, D3DFVF_XYZ | D3DFVF_DIFFUSE, device, &clone));
    caption_mesh.Attach(clone);

    ID3DXBufferPtr adjacency;
    utility::com_check(::D3DXCreateBuffer(caption_mesh->GetNumFaces() * 3 * sizeof(DWORD), &adjacency));
    DWORD* neighbours = static_cast<DWORD*>(adjacency->GetBufferPointer());
    utility::com_check(caption_mesh->GenerateAdjacency(0.001f, neighbours));
    utility::com_check(optimize_mesh_inplace(
        caption_mesh, D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, neighbours));

    void* data = nullptr;
    utility::com_check(caption_mesh->LockVertexBuffer(0, &data));
    ID3DXMesh* locked = caption_mesh.GetInterfacePtr();
    utility::scope_guard unlock([locked] { locked->UnlockVertexBuffer(); });
    const DWORD count = caption_mesh->GetNumVertices();
    const UINT stride = ::D3DXGetFVFVertexSize(caption_mesh->GetFVF());
    D3DXVECTOR3 low, high;
    utility::com_check(::D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(data), count, stride, &low, &high));
    unsigned char* vertex = static_cast<unsigned char*>(data);
    const DWORD black = 0xFF000000;
    for (DWORD i = 0; i < count; ++i, vertex += stride)
        std::memcpy(vertex + sizeof(D3DXVECTOR3), &black, sizeof(black));
    unlock.dismiss();
    utility::com_check(caption_mesh->UnlockVertexBuffer());

    low *= caption_scale;
    high *= caption_scale;
    caption_size.cx = static_cast<LONG>(high.x - low.x);
    caption_size.cy = static_cast<LONG>(high.y - low.y);
    caption_low = low.y;
}
