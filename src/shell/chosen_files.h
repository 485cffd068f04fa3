// What a file dialogue that allows several files returns in its buffer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The buffer holds null-ended texts and an empty one after the last: one
// full path when one file was chosen, else the folder and then the names
// (a name typed with its own full path stays as it is). Nothing is read
// past `size` characters.
std::vector<std::wstring> chosen_files(const wchar_t* buffer, std::size_t size);
