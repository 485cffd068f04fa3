// ID3DXMesh::OptimizeInplace with the given flags and input adjacency, no
// further outputs. Wine's D3DX has no vertex-cache ordering and answers
// D3DXMESHOPT_VERTEXCACHE with E_NOTIMPL; the mesh is then compacted and
// sorted without it, which leaves it correct, only not cache-ordered.
#pragma once

#include "utility/platform.h"

#include <d3dx9.h>

HRESULT optimize_mesh_inplace(ID3DXMesh* mesh, DWORD flags, const DWORD* adjacency);
