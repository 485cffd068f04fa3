// Builds a closed 3D mesh of a line of text from the TrueType outlines of the
// font selected into a memory device context: front cap, back cap `depth`
// path units behind it, side walls. Vertices are position, normal, diffuse
// (opaque white) and one texture coordinate pair (FVF 0x152); indices are
// 32-bit. The mesh is scaled to one unit per font cell height and moved so
// that its bounding box starts at x = y = 0.
#pragma once

#include "utility/platform.h"

#include <d3d9.h>
#include <d3dx9.h>

// E_POINTER when out_mesh, device or text is null (nothing drawn then);
// E_FAIL when the text has no closed outline (blanks only); otherwise the
// first failing D3DX or mesh result, or S_OK with *out_mesh holding one
// reference. Leaves the DC's background mode TRANSPARENT and its path
// flattened. Throws std::runtime_error when no tessellator can be created.
HRESULT create_text_mesh(IDirect3DDevice9* device, HDC dc, const wchar_t* text, float adjacency_epsilon, float depth,
                         ID3DXMesh** out_mesh);
