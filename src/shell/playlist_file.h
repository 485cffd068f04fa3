// Reading a playlist file (.m3u, .m3u8): its bytes and its own path become
// the names it holds, each resolved the way the player opens it. Pure
// logic: no file is opened here.
#pragma once

#include "utility/platform.h"

#include <cstddef>
#include <string>
#include <vector>

namespace playlist_file {

// The longest name a line may give: the longest path the platform opens.
const std::size_t longest_name = 32767;

// Whether the name ends in .m3u or .m3u8, in any case.
bool is_playlist_name(const std::wstring& name);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(const char* bytes, std::size_t size);

// The text of the file: a UTF-16 byte-order mark is honoured; otherwise
// .m3u8 is UTF-8, and .m3u is UTF-8 when it starts with the UTF-8 mark or
// is valid UTF-8, else text in the given ANSI code page. A UTF-8 mark is
// not part of the text; a bad UTF-8 sequence reads as U+FFFD.
std::wstring decode(const std::string& bytes, bool m3u8, UINT ansi_code_page);

// The folder of a path: everything before its last separator.
std::wstring folder_of(const std::wstring& path);

// A name as a list's line gives it, resolved against the list's folder:
// URLs, "\\?\" paths, UNC paths and paths with a drive and root stay as
// they are; a rooted path ("\x") takes the folder's drive or share; a
// drive-relative one ("C:x") is relative to the folder when that is on the
// same drive, else to the drive's root; any other is relative to the folder.
// "/" counts as "\" in paths, and "." and ".." of a relative name are
// resolved without going above the root.
std::wstring resolve(const std::wstring& name, const std::wstring& folder);

struct contents {
    std::vector<std::wstring> names;  // resolved, in the file's order
    std::vector<std::size_t> lines;   // the line number of each name, from 1
    // Lines that cannot name anything the player opens: with control
    // characters or longer than longest_name.
    std::size_t skipped = 0;
    // The text holds a null character: no text file does, so this is some
    // other kind of file (a medium named .m3u, say) and gives no names.
    bool binary = false;
};

// The names of a playlist file's bytes. Lines end in CR LF, LF or CR;
// blanks around a name are dropped; blank lines and lines starting with
// "#" are skipped.
contents read(const std::string& bytes, const std::wstring& list_path, UINT ansi_code_page);

} // namespace playlist_file
