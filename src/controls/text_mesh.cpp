/*
 * Text is recorded as a path in the device context, read back as an outline and extruded into
 * vertex and index arrays, which are then copied into a new D3DX mesh. Positions are normalised
 * while the vertex buffer is still locked; adjacency and optimisation follow once both buffers are
 * unlocked. The caller's pointer is written only after the last step has succeeded.
 */
#include "controls/text_mesh.h"

#include "controls/mesh_optimisation.h"
#include "controls/path_extruder.h"
#include "controls/path_outline.h"
#include "utility/com_error.h"
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include <cstdint>
#include <cwchar>
#include <limits>
#include <vector>

namespace {

const DWORD text_mesh_fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const DWORD text_mesh_options = D3DXMESH_32BIT | D3DXMESH_NPATCHES;
const DWORD text_mesh_optimisation = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE;

// Field order and sizes must follow text_mesh_fvf, since the locked buffer is written through this
// type: normal at byte 12, diffuse at 24, texture pair at 28, 12 + 12 + 4 + 8 = 36 in all.
struct text_mesh_vertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DCOLOR diffuse;
    float u, v;
};
static_assert(sizeof(text_mesh_vertex) == 36, "the layout of FVF 0x152");

} // namespace

HRESULT create_text_mesh(IDirect3DDevice9* device, HDC dc, const wchar_t* text, float adjacency_epsilon, float depth,
                         ID3DXMesh** out_mesh)
{
    if (out_mesh == nullptr || device == nullptr || text == nullptr) return E_POINTER;

    ::SetBkMode(dc, TRANSPARENT);
    ::BeginPath(dc);
    ::TextOutW(dc, 0, 0, text, static_cast<int>(std::wcslen(text)));
    ::EndPath(dc);

    // The transparent background mode set above keeps the text's background box out of the path,
    // which would otherwise be extruded with the glyphs.
    const extrusion::PathOutline outline(dc);
    // Blanks alone draw no closed figure: nothing to build a mesh from.
    if (outline.empty()) return E_FAIL;

    // Built outside the try block, so an exception thrown here reaches the caller. The two
    // references below point into this object, which must outlive the copying.
    const extrusion::PathExtruder extruder(outline, depth);
    const std::vector<extrusion::ExtruderVertex>& vertices = extruder.vertices;
    const std::vector<std::uint64_t>& indices = extruder.indices;
    // D3DX takes both counts as DWORD; past this test the casts below lose nothing. Three indices
    // make a face, so 12 indices give 4.
    if (vertices.size() > std::numeric_limits<DWORD>::max() || indices.size() / 3 > std::numeric_limits<DWORD>::max())
        return E_OUTOFMEMORY;
    const auto vertex_count = static_cast<DWORD>(vertices.size());
    const auto face_count = static_cast<DWORD>(indices.size() / 3);

    try {
        ID3DXMesh* created = nullptr;
        utility::com_check(
            ::D3DXCreateMeshFVF(face_count, vertex_count, text_mesh_options, text_mesh_fvf, device, &created));
        // False adopts the reference the create call returned without adding another.
        ID3DXMeshPtr mesh(created, false);

        {
            void* locked = nullptr;
            utility::com_check(mesh->LockVertexBuffer(0, &locked));
            utility::scope_guard unlock([&] { mesh->UnlockVertexBuffer(); });
            auto* out = static_cast<text_mesh_vertex*>(locked);
            for (DWORD i = 0; i < vertex_count; ++i) {
                const extrusion::ExtruderVertex& v = vertices[i];
                out[i].position = D3DXVECTOR3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
                out[i].normal = D3DXVECTOR3(static_cast<float>(v.nx), static_cast<float>(v.ny), static_cast<float>(v.nz));
                out[i].diffuse = 0xFFFFFFFF;
                out[i].u = static_cast<float>(v.u);
                out[i].v = static_cast<float>(v.v);
            }

            D3DXVECTOR3 low, high;
            utility::com_check(
                ::D3DXComputeBoundingBox(&out[0].position, vertex_count, sizeof(text_mesh_vertex), &low, &high));

            // The height is a divisor, so zero or less is refused; the guard still unlocks the
            // buffer on this return. With a height of 40 and low.x of 3, x = 23 becomes (23 - 3) /
            // 40 = 0.5. Depth is scaled but not shifted.
            TEXTMETRICW metrics{};
            if (!::GetTextMetricsW(dc, &metrics) || metrics.tmHeight <= 0) return E_FAIL;
            const float scale = 1.0f / static_cast<float>(metrics.tmHeight);

            // Translate the box's lower-left corner to the origin, then scale.
            D3DXMATRIX translation, scaling, transform;
            ::D3DXMatrixTranslation(&translation, -low.x, -low.y, 0.0f);
            ::D3DXMatrixScaling(&scaling, scale, scale, scale);
            ::D3DXMatrixMultiply(&transform, &translation, &scaling);
            std::vector<D3DXVECTOR4> transformed(vertex_count);
            ::D3DXVec3TransformArray(transformed.data(), sizeof(D3DXVECTOR4), &out[0].position,
                                     sizeof(text_mesh_vertex), &transform, vertex_count);
            // The transform only moves and scales, so w stays 1 and needs no division. Uniform
            // scaling leaves the normals valid.
            for (DWORD i = 0; i < vertex_count; ++i)
                out[i].position = D3DXVECTOR3(transformed[i].x, transformed[i].y, transformed[i].z);

            // Dismissed first, so that a failed unlock, which throws, is not followed by a second
            // one from the guard.
            unlock.dismiss();
            utility::com_check(mesh->UnlockVertexBuffer());
        }
        {
            void* locked = nullptr;
            utility::com_check(mesh->LockIndexBuffer(0, &locked));
            utility::scope_guard unlock([&] { mesh->UnlockIndexBuffer(); });
            auto* out = static_cast<std::uint32_t*>(locked);
            for (std::size_t i = 0; i < indices.size(); ++i) out[i] = static_cast<std::uint32_t>(indices[i]);
            unlock.dismiss();
            utility::com_check(mesh->UnlockIndexBuffer());
        }

        ID3DXBuffer* created_buffer = nullptr;
        // One DWORD for each edge of each face: 2 faces take 24 bytes.
        utility::com_check(::D3DXCreateBuffer(face_count * 3 * sizeof(DWORD), &created_buffer));
        ID3DXBufferPtr adjacency(created_buffer, false);
        auto* adjacency_data = static_cast<DWORD*>(adjacency->GetBufferPointer());
        // Positions are already scaled, so the epsilon is a fraction of the cell height, not path
        // units.
        utility::com_check(mesh->GenerateAdjacency(adjacency_epsilon, adjacency_data));
        utility::com_check(optimize_mesh_inplace(mesh, text_mesh_optimisation, adjacency_data));

        *out_mesh = mesh.Detach();
        return S_OK;
    } catch (const _com_error& e) {
        return e.Error();
    }
}
