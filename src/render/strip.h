// A textured, coloured triangle strip in a default-pool vertex buffer.
#pragma once

#include "render/direct3d_object.h"
#include "render/strip_vertex.h"
#include "utility/com_ptr.h"

#include <vector>

class strip : public direct3d_object {
public:
    explicit strip(size_t vertex_count);

    HRESULT create_device_objects(IDirect3DDevice9* device) override;
    HRESULT restore_device_objects() override;
    HRESULT invalidate_device_objects() override;
    HRESULT delete_device_objects() override;

    // Copies all vertices into the buffer; raises on failure.
    void update_vertex_buffer();
    // Draws the strip with the texture (released when done); raises on failure.
    void draw(IDirect3DTexture9Ptr texture);

    std::vector<strip_vertex> vertices;
    IDirect3DVertexBuffer9Ptr vertex_buffer;
    IDirect3DDevice9Ptr device;
};
