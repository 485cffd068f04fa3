/*
 * Turns a COM failure into one trace line: the signature, then the code in hex, 80004005 for
 * E_FAIL.
 */
#include "utility/com_error.h"

#include "utility/debug_stream.h"

namespace utility {

void trace_com_error(std::ostream& stream, const char* signature, HRESULT hr)
{
    stream << signature << ' ' << std::hex << static_cast<long>(hr) << std::endl;
}

void trace_com_error(const char* signature, const _com_error& error)
{
    trace_com_error(dout, signature, error.Error());
}

} // namespace utility
