// Whether the VMR-9 answers ChangeD3DDevice by allocating its surfaces again
// on the new device. Wine's renderer accepts the call and goes on with the
// surfaces of the replaced device (docs/wine.md); the player then takes the
// medium out of the graph before the replacement and loads it again after.
#pragma once

bool renderer_follows_device_change();
