// One vertex of a strip: a position in scene units, a colour that tints the
// texture, and texture coordinates (v grows downwards).
#pragma once

#include "utility/platform.h"

#include <d3d9.h>

struct strip_vertex {
    float x;
    float y;
    float z;
    DWORD diffuse;
    float u;
    float v;
};

// The vertex format that describes strip_vertex to the device.
constexpr DWORD strip_vertex_fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

static_assert(sizeof(strip_vertex) == 24, "strip_vertex must match its vertex format");
static_assert(strip_vertex_fvf == 0x142, "strip_vertex_fvf must be position, colour, one texture");
