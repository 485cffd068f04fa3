/*
 * Answers true except under Wine, asking under_wine() on each call.
 */
#include "render/renderer_device_change.h"

#include "utility/under_wine.h"

bool renderer_follows_device_change()
{
    return !utility::under_wine();
}
