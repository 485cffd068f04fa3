// When the render thread asks again for a device that could not be made
// (a replacement whose creation failed leaves none): not on every wake,
// which would rebuild the scene's objects 25 to 60 times a second against a
// driver that keeps refusing, but once per interval while none exists.
#pragma once

#include <cstdint>

class device_retry {
public:
    explicit device_retry(std::uint64_t interval_ms) : interval(interval_ms) {}

    // Called on every wake with whether a device exists and the time in ms;
    // true when a new attempt is due now. The first attempt comes one
    // interval after the device was first seen missing.
    bool due(bool has_device, std::uint64_t now_ms)
    {
        if (has_device) {
            missing = false;
            return false;
        }
        if (!missing) {
            missing = true;
            last = now_ms;
            return false;
        }
        if (now_ms - last < interval) return false;
        last = now_ms;
        return true;
    }

private:
    std::uint64_t interval;
    bool missing = false;
    std::uint64_t last = 0;
};
