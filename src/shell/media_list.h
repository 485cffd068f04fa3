// What a set of opened items becomes in the playlist: dropped files, files
// chosen in the file dialogue, command-line arguments and the Open URL text
// all go through expand. A file is an entry as it is; a folder gives its
// media files in name order; a playlist file gives its entries, lists in it
// included. Whatever cannot be found stays an entry, so that its load fails
// alone. The file system is reached only through the given interface.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace media_list {

class file_system {
public:
    enum kind { missing, file, folder };
    virtual kind what_is(const std::wstring& path) = 0;
    // Up to `limit` bytes of the file into `bytes`; `size` gets its whole
    // size. False (and the system's error code) when it cannot be read.
    virtual bool read(const std::wstring& path, std::size_t limit, std::string& bytes, unsigned long long& size,
                      unsigned long& error) = 0;
    // The names (not paths) of the files in a folder, subfolders left out.
    virtual std::vector<std::wstring> files_in(const std::wstring& folder) = 0;
    // The absolute form of a path; the path itself when it has none.
    virtual std::wstring full_path(const std::wstring& path) = 0;
    // The ANSI code page for playlist files that are not UTF-8.
    virtual unsigned int ansi_code_page() = 0;

protected:
    ~file_system() = default;
};

struct limits {
    // Entries of one playlist at most, whatever they come from.
    std::size_t entries = 10000;
    // Lists inside lists: a list at this depth that names another is cut.
    std::size_t depth = 8;
    // Playlist files and folders read for one expansion.
    std::size_t reads = 1000;
    // Bytes of playlist files read for one expansion, all files together.
    std::size_t bytes = 16 * 1024 * 1024;
};

struct result {
    std::vector<std::wstring> entries;
    // One trace line for each list or folder that was cut or gave nothing.
    std::vector<std::wstring> notes;
};

// Whether a file in a folder counts as a medium, by its extension.
bool is_media_name(const std::wstring& name);

// Whether `a` comes before `b` in name order: letters without regard to
// case, runs of digits by their value ("clip 9" before "clip 10").
bool name_before(const std::wstring& a, const std::wstring& b);

result expand(const std::vector<std::wstring>& items, file_system& files, const limits& bounds = limits());

} // namespace media_list
