/*
 * Runs the replacement in one pass; an exception at any step skips the rest, so a presenter told
 * of the loss hears of no reset if creation raises.
 */
#include "render/device_replacement.h"

#include "utility/com_error.h"

void replace_device(device_loss_handler* presenter, direct3d_object& scene,
                    const std::function<void()>& release_device,
                    const std::function<IDirect3DDevice9*()>& create_device)
{
    if (presenter != nullptr) presenter->on_device_lost();
    utility::com_check(scene.invalidate_device_objects());
    scene.delete_device_objects();
    release_device();
    IDirect3DDevice9* device = create_device();
    if (presenter != nullptr) presenter->on_device_reset(device);
}
