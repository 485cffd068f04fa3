// The COM failure rule: a failing HRESULT becomes a _com_error carrying it,
// and a boundary that absorbs one writes "<signature> <hresult in hex>".
#pragma once

#include "utility/platform.h"

#include <comdef.h>

#include <ostream>

namespace utility {

// Raises _com_error for a failure code; success codes (S_FALSE too) pass.
inline HRESULT com_check(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
    return hr;
}

// Raises E_FAIL where the platform gives a null result instead of a code.
template <class T>
T* com_check_pointer(T* p)
{
    if (p == nullptr) _com_issue_error(E_FAIL);
    return p;
}

// Writes the boundary trace line for a caught COM error.
void trace_com_error(const char* signature, const _com_error& error);
void trace_com_error(std::ostream& stream, const char* signature, HRESULT hr);

} // namespace utility
