#include "support/test_media.h"

#include <windows.h>

namespace test_support {

std::wstring media_path(const std::wstring& name)
{
    const char* dir = TOLVIK_TEST_MEDIA_DIR;
    std::wstring path;
    // A Unix path when cross-built: Wine shows the Unix root as drive Z:.
    if (dir[0] == '/') path = L"Z:";
    for (const char* c = dir; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path + L"\\" + name;
}

} // namespace test_support
