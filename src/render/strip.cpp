/*
 * Keeps a triangle strip's vertices in system memory and draws them from a copy in a Direct3D
 * vertex buffer. The device arrives with create_device_objects() and the buffer with
 * restore_device_objects(), so both must run before update_vertex_buffer() or draw(). A new buffer
 * holds nothing defined, so an update has to follow each restore before the next draw.
 */
#include "render/strip.h"

#include "utility/com_error.h"

#include <cstring>

strip::strip(size_t vertex_count) : vertices(vertex_count, strip_vertex{}) {}

HRESULT strip::create_device_objects(IDirect3DDevice9* d)
{
    device = d;
    return S_OK;
}

HRESULT strip::restore_device_objects()
{
    vertex_buffer = nullptr;
    const UINT length = static_cast<UINT>(vertices.size() * sizeof(strip_vertex));
    // Made as the caption's mesh makes its buffers (default pool, readable):
    // under Wine each kind of buffer a draw reads costs 64 MiB (docs/wine.md).
    utility::com_check(device->CreateVertexBuffer(length, 0, strip_vertex_fvf, D3DPOOL_DEFAULT, &vertex_buffer, nullptr));
    return S_OK;
}

HRESULT strip::invalidate_device_objects()
{
    // A default-pool resource has to be released before the device can be reset;
    // restore_device_objects() makes the buffer again.
    vertex_buffer = nullptr;
    return S_OK;
}

HRESULT strip::delete_device_objects()
{
    device = nullptr;
    return S_OK;
}

void strip::update_vertex_buffer()
{
    if (vertices.empty()) _com_issue_error(E_INVALIDARG);
    // Vertices added after the buffer was made would not fit in it.
    D3DVERTEXBUFFER_DESC description;
    utility::com_check(vertex_buffer->GetDesc(&description));
    const size_t length = vertices.size() * sizeof(strip_vertex);
    if (length > description.Size) _com_issue_error(E_INVALIDARG);

    void* data = nullptr;
    utility::com_check(vertex_buffer->Lock(0, 0, &data, 0));
    std::memcpy(data, vertices.data(), length);
    utility::com_check(vertex_buffer->Unlock());
}

void strip::draw(IDirect3DTexture9Ptr texture)
{
    if (vertices.size() < 3) _com_issue_error(E_INVALIDARG);
    utility::com_check(device->SetTexture(0, texture.GetInterfacePtr()));
    utility::com_check(device->SetStreamSource(0, vertex_buffer, 0, sizeof(strip_vertex)));
    utility::com_check(device->SetFVF(strip_vertex_fvf));
    // A strip of n vertices gives n - 2 triangles, so 4 vertices draw a quad of two. The check at
    // the top keeps the unsigned subtraction from wrapping.
    utility::com_check(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(vertices.size() - 2)));
    utility::com_check(device->SetStreamSource(0, nullptr, 0, 0));
    utility::com_check(device->SetTexture(0, nullptr));
}
