// Paths of the media made for the tests at build time.
#pragma once

#include <string>

namespace test_support {

// The Windows path of a test medium, e.g. media_path(L"clip_640x480_25.avi").
std::wstring media_path(const std::wstring& name);

} // namespace test_support
