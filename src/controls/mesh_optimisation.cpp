/*
 * Optimises a mesh in place, with at most one retry.
 */
#include "controls/mesh_optimisation.h"

HRESULT optimize_mesh_inplace(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency)
{
    HRESULT hr = mesh->OptimizeInplace(flags, adjacency, nullptr, nullptr, nullptr);
    const DWORD without_cache_order = flags & ~static_cast<DWORD>(D3DXMESHOPT_VERTEXCACHE);
    // Without the cache bit set, or with no other flag left, the first failure stands.
    if (hr == E_NOTIMPL && without_cache_order != flags && without_cache_order != 0)
        hr = mesh->OptimizeInplace(without_cache_order, adjacency, nullptr, nullptr, nullptr);
    return hr;
}
