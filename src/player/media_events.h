// Tracing of the filter graph's notifications.
#pragma once

#include "utility/platform.h"

#include <ostream>

// Writes the line for one notification (its name, the new video size, or
// "unknown event: <code>"); true when it reports the end of the medium.
bool trace_media_event(std::ostream& out, long code, LONG_PTR first);
