#include "render/png_texture.h"

#include "utility/com_error.h"

IDirect3DTexture9Ptr load_png_texture(IDirect3DDevice9* device, int resource_id, D3DXIMAGE_INFO* info)
{
    if (device == nullptr) _com_issue_error(E_POINTER);
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(resource_id), L"PNG");
    if (resource == nullptr) _com_issue_error(HRESULT_FROM_WIN32(::GetLastError()));
    const DWORD size = ::SizeofResource(module, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;

    // Default sizing: the library may round up to powers of two and scale;
    // texture coordinates 0..1 still cover the whole image.
    IDirect3DTexture9Ptr texture;
    utility::com_check(::D3DXCreateTextureFromFileInMemoryEx(
        device, bytes, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DUSAGE_RENDERTARGET, D3DFMT_FROM_FILE,
        D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, info, nullptr, &texture));
    return texture;
}
