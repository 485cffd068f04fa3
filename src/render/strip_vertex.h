// One vertex of a textured, coloured triangle strip (FVF 0x142, 24 bytes).
#pragma once

#include <cstdint>

struct strip_vertex {
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};

static_assert(sizeof(strip_vertex) == 24, "strip_vertex is the 24-byte FVF 0x142 layout");

const unsigned long strip_vertex_fvf = 0x142;  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
