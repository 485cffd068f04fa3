// What loading says about RenderFile's result.
#pragma once

#include "utility/platform.h"

#include <ostream>

// Writes the result's line, if it has one; true when the result is one of
// the failures that end the build (E_POINTER, E_ABORT, E_FAIL,
// E_OUTOFMEMORY, E_INVALIDARG).
bool trace_render_file_result(std::ostream& out, HRESULT result);
