// A render-target texture in the default pool from a "PNG" image resource.
#pragma once

#include "utility/com_ptr.h"

IDirect3DTexture9Ptr load_png_texture(IDirect3DDevice9* device, int resource_id, D3DXIMAGE_INFO* info = nullptr);
