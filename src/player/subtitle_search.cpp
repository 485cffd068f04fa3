/*
 * Picks the files beside a medium that may hold its subtitles and makes a track of the first one
 * that gives a cue. find_beside lists the medium's folder, has candidates filter and order the
 * names, and passes them to read_file one at a time until a track comes back. read_file also works
 * alone on a given path. A failure shows as an outcome without a track, and its reason goes into
 * the notes, which add up over the files tried.
 */
#include "player/subtitle_search.h"

#include "shell/playlist_file.h"
#include "utility/path_text.h"

#include <algorithm>
#include <initializer_list>
#include <iomanip>
#include <sstream>
#include <utility>

namespace {

std::wstring name_of(const std::wstring& path)
{
    const std::size_t last = path.find_last_of(L"\\/");
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

// "1:02:03.450" or "3.450 s".
std::wstring time_text(std::int64_t time)
{
    // From 100-ns units to milliseconds: 37234500000 gives 3723450 and so "1:02:03.450". From one
    // minute on the hours are written even when zero, as in "0:01:00.000". setw holds for one
    // output only, so each field sets its own.
    const std::int64_t milliseconds = time / 10000;
    std::wostringstream text;
    text << std::setfill(L'0');
    if (milliseconds >= 60000)
        text << milliseconds / 3600000 << L':' << std::setw(2) << milliseconds / 60000 % 60 << L':' << std::setw(2)
             << milliseconds / 1000 % 60 << L'.' << std::setw(3) << milliseconds % 1000;
    else
        text << milliseconds / 1000 << L'.' << std::setw(3) << milliseconds % 1000 << L" s";
    return text.str();
}

} // namespace

bool subtitles::is_subtitles_name(const std::wstring& name)
{
    return utility::ends_with_ignoring_case(name, L".srt") || utility::ends_with_ignoring_case(name, L".vtt");
}

std::vector<std::wstring> subtitles::candidates(const std::wstring& medium_name, const std::vector<std::wstring>& names)
{
    const std::size_t dot = medium_name.find_last_of(L'.');
    // Only the last extension goes: "film.2.mkv" gives "film.2". A name whose only dot comes
    // first, such as ".mkv", is kept whole, as its base would otherwise be empty.
    const std::wstring base = dot == std::wstring::npos || dot == 0 ? medium_name : medium_name.substr(0, dot);
    std::vector<std::wstring> out;
    for (const wchar_t* extension : {L".srt", L".vtt"}) {
        const std::wstring exact = base + extension;
        const std::wstring head = base + L'.';
        std::vector<std::wstring> tagged;
        for (const std::wstring& name : names) {
            // Equal lengths and a matching start together make a whole match that ignores case.
            if (name.size() == exact.size() && utility::starts_with_ignoring_case(name, exact)) {
                out.push_back(name);
            } else if (name.size() > exact.size() + 1 && utility::starts_with_ignoring_case(name, head) &&
                       utility::ends_with_ignoring_case(name, extension)) {
                tagged.push_back(name);
            }
        }
        // Only one name can match exactly, so it is already in place.
        std::sort(tagged.begin(), tagged.end(), media_list::name_before);
        out.insert(out.end(), tagged.begin(), tagged.end());
    }
    return out;
}

subtitles::outcome subtitles::read_file(const std::wstring& path, media_list::file_system& files,
                                        const limits& bounds)
{
    outcome out;
    out.path = path;
    std::string bytes;
    unsigned long long size = 0;
    unsigned long error = 0;
    // One byte past the limit shows whether the file was read in part.
    if (!files.read(path, bounds.bytes + 1, bytes, size, error)) {
        std::wostringstream note;
        note << L"Subtitles " << path << L" cannot be read (error " << error << L')';
        out.notes.push_back(note.str());
        return out;
    }
    reading got = read(bytes, files.ansi_code_page(), bounds);
    std::wostringstream note;
    note << L"Subtitles " << path << L": ";
    if (got.binary) {
        note << L"not a text file, no cues read";
        out.notes.push_back(note.str());
        return out;
    }
    note << (got.webvtt ? L"WebVTT, " : L"SubRip, ") << got.cues.size() << (got.cues.size() == 1 ? L" cue" : L" cues")
         << L" read, " << got.skipped << L" skipped";
    if (got.skipped > 0)
        note << L" (the first at line " << got.first_skipped_line << L": " << got.first_skipped_reason << L')';
    if (got.cut > 0)
        note << L", " << got.cut << L" cut to " << bounds.lines_per_cue << L" lines of " << bounds.characters_per_line
             << L" characters";
    if (size > bounds.bytes) note << L", only the first " << bounds.bytes << L" bytes of " << size << L" read";
    out.notes.push_back(note.str());
    if (got.cues.empty()) return out;
    // This moves the cues out of `got`, so their count and the test for none have to come before
    // it.
    const std::shared_ptr<const track> cues = std::make_shared<const track>(std::move(got.cues));
    if (cues->most_at_once() > most_shown) {
        std::wostringstream crowd;
        crowd << L"Subtitles " << path << L": " << cues->most_at_once() << L" cues at once at "
              << time_text(cues->most_at_once_time()) << L", the " << most_shown << L" started first are shown";
        out.notes.push_back(crowd.str());
    }
    out.cues = cues;
    return out;
}

subtitles::outcome subtitles::find_beside(const std::wstring& medium_path, media_list::file_system& files,
                                          const limits& bounds)
{
    const std::wstring folder = playlist_file::folder_of(medium_path);
    const std::vector<std::wstring> names = candidates(name_of(medium_path), files.files_in(folder));
    outcome out;
    if (names.empty()) {
        out.notes.push_back(L"No subtitles beside " + medium_path);
        return out;
    }
    for (const std::wstring& name : names) {
        outcome tried = read_file(utility::in_folder(folder, name), files, bounds);
        out.notes.insert(out.notes.end(), tried.notes.begin(), tried.notes.end());
        if (tried.cues) {
            // out.notes already ends with this file's own notes, so it replaces them whole. If
            // "film.srt" gives no cue and "film.en.srt" does, the result has the second file's
            // path and track and the notes of both, in the order tried.
            tried.notes = std::move(out.notes);
            return tried;
        }
    }
    out.notes.push_back(L"No subtitles beside " + medium_path + L" could be read");
    return out;
}
