#include "render/frame_geometry.h"

#include <algorithm>
#include <cmath>

frame_region region_for(dimensions client, UINT buffer_width, UINT buffer_height)
{
    if (client.width <= 0 || client.height <= 0) return frame_region{0, 0};
    return frame_region{std::min(static_cast<UINT>(client.width), buffer_width),
                        std::min(static_cast<UINT>(client.height), buffer_height)};
}

D3DXMATRIX frame_projection(dimensions client, frame_region region)
{
    const float width = static_cast<float>(client.width);
    const float height = static_cast<float>(client.height);
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, width, height, 0.0f, 1.0f);
    // Direct3D 9 puts pixel centres on whole coordinates, half a pixel off
    // the texel grid: moving the scene left and up by half a pixel makes a
    // texel drawn at its size land on exactly one pixel.
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, -0.5f * width / static_cast<float>(region.width),
                          0.5f * height / static_cast<float>(region.height), 0.0f);
    return shift * ortho;
}

float centred_start(int client, int size)
{
    const int before = static_cast<int>(std::floor((client - size) / 2.0));
    return static_cast<float>(before) - static_cast<float>(client) * 0.5f;
}
