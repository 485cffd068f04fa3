// Placeholder until the presenter is built: the two look-ups the render
// path uses.
#include "render/allocator_presenter.h"

#include "utility/scoped_lock.h"

IDirect3DTexture9Ptr allocator_presenter::get_texture(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    return textures[id];
}

utility::shared_section allocator_presenter::get_stream_lock(DWORD_PTR id)
{
    utility::scoped_lock hold(lock);
    return stream_locks[id];
}
