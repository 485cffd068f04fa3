// The reference count of a COM object, read by taking one reference and
// giving it back (what Release then returns).
#pragma once

#include <unknwn.h>

namespace test_support {

inline ULONG reference_count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

} // namespace test_support
