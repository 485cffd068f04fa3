// Walking a filter's pins: each pin, or the media type of each connected one.
#pragma once

#include "player/media_format.h"
#include "utility/com_error.h"
#include "utility/com_ptr.h"
#include "utility/scope_guard.h"

#include <functional>

// Calls `visit` with each of the filter's pins, in the filter's order, until
// it returns true. A failure to list the pins is raised.
template <class Visit>
void for_each_pin(IBaseFilter* filter, Visit visit)
{
    IEnumPinsPtr pins;
    utility::com_check(filter->EnumPins(&pins));
    IPinPtr pin;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        if (visit(static_cast<IPin*>(pin))) return;
        pin = nullptr;
    }
}

// Calls `visit` with each connected pin's media type until it returns true.
template <class Visit>
void for_each_connection(IBaseFilter* filter, Visit visit)
{
    for_each_pin(filter, [&visit](IPin* pin) {
        AM_MEDIA_TYPE type = {};
        if (FAILED(pin->ConnectionMediaType(&type))) return false;
        utility::scope_guard free_type(free_media_type_contents, std::ref(type));
        return static_cast<bool>(visit(type));
    });
}
