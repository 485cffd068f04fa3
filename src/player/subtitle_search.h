// Finding a medium's subtitles beside it and reading a subtitles file, with
// the trace lines that tell what was found and read. The file system is
// reached only through the given interface.
#pragma once

#include "player/subtitle_track.h"
#include "shell/media_list.h"

#include <memory>
#include <string>
#include <vector>

namespace subtitles {

// Whether the name ends in .srt or .vtt, in any case.
bool is_subtitles_name(const std::wstring& name);

// Of the names in a medium's folder, those that may be its subtitles, in
// the order they are tried: <base>.srt, <base>.<anything>.srt in name order,
// then the same for .vtt (<base> is the medium's name without its last
// extension; case does not matter).
std::vector<std::wstring> candidates(const std::wstring& medium_name, const std::vector<std::wstring>& names);

struct outcome {
    // The file read, and its cues; no track when none could be read.
    std::wstring path;
    std::shared_ptr<const track> cues;
    // Trace lines, in order: one for each file tried, and what was found.
    std::vector<std::wstring> notes;
};

// Reads one subtitles file; a file that cannot be read, or gives no cue,
// gives no track.
outcome read_file(const std::wstring& path, media_list::file_system& files, const limits& bounds = limits());

// The first of the medium's candidates that gives a cue.
outcome find_beside(const std::wstring& medium_path, media_list::file_system& files,
                    const limits& bounds = limits());

} // namespace subtitles
