/*
 * Expands the opened items, depth first, into one flat list of entries in order. add_item sorts
 * each item into URL, folder, playlist file or plain entry; names from a playlist file come back
 * through add_item, so lists can nest, while a folder's files go straight to add_entry. One
 * expansion object serves the whole call, so the limits on entries, reads and bytes are shared by
 * all items. Once ended is set, further items are ignored, and what was gathered so far is
 * returned with its notes.
 */
#include "shell/media_list.h"

#include "shell/command_line.h"
#include "shell/playlist_file.h"
#include "utility/path_text.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <sstream>

namespace {

// The extensions a folder's files are taken by: what the filter graph can
// play here or on a usual Windows system, video and sound.
const wchar_t* const media_extensions[] = {
    L"3g2", L"3gp", L"aac", L"ac3",  L"aif", L"aiff", L"asf",  L"avi", L"divx", L"dv",  L"flac", L"flv",
    L"m1v", L"m2t", L"m2ts", L"m2v", L"m4a", L"m4v",  L"mka",  L"mkv", L"mov",  L"mp2", L"mp3",  L"mp4",
    L"mpe", L"mpeg", L"mpg", L"mts", L"oga", L"ogg",  L"ogm",  L"ogv", L"opus", L"qt",  L"rm",   L"rmvb",
    L"ts",  L"vob", L"wav",  L"webm", L"wma", L"wmv",
};

// The bytes up to and with the last line break: a file read only in part
// ends with a whole line.
void drop_partial_line(std::string& bytes)
{
    // "a\r\nb" becomes "a\r\n"; bytes without any line break become empty, since even their first
    // line may be incomplete.
    const std::size_t last = bytes.find_last_of("\r\n");
    bytes.resize(last == std::string::npos ? 0 : last + 1);
}

// Holds the state of one expansion and is used for a single call: the counters are never reset. It
// keeps a reference to the file system, which must outlive it, but its own copy of the limits.
class expansion {
public:
    expansion(media_list::file_system& f, const media_list::limits& l) : files(f), bounds(l) {}

    void add_item(const std::wstring& item)
    {
        if (ended) return;
        // URLs are sorted out first, so they are never looked up as paths.
        if (command_line::is_url(item)) return add_entry(item);
        const media_list::file_system::kind kind = files.what_is(item);
        if (kind == media_list::file_system::folder) return add_folder(item);
        if (kind == media_list::file_system::file && playlist_file::is_playlist_name(item))
            return add_list(files.full_path(item));
        // Missing paths land here too, even those with a playlist's name.
        add_entry(item);
    }

    media_list::result out;

private:
    void note(const std::wstring& text) { out.notes.push_back(text); }

    void add_entry(const std::wstring& name)
    {
        // The limit is tested before adding: with 10000 allowed, the 10001st name is noted and
        // ends the expansion.
        if (out.entries.size() >= bounds.entries) {
            std::wostringstream text;
            text << L"Playlist cut at " << bounds.entries << L" entries, before " << name;
            note(text.str());
            ended = true;
            return;
        }
        out.entries.push_back(name);
    }

    // Counts one more list or folder read; false when that is one too many.
    bool may_read(const std::wstring& path)
    {
        // Counted before the attempt, so unreadable lists and empty folders use up reads as well.
        if (reads < bounds.reads) {
            ++reads;
            return true;
        }
        std::wostringstream text;
        text << L"Playlist cut at " << bounds.reads << L" lists and folders read, before " << path;
        note(text.str());
        ended = true;
        return false;
    }

    void add_folder(const std::wstring& folder)
    {
        if (!may_read(folder)) return;
        std::vector<std::wstring> names = files.files_in(folder);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::wstring& n) { return !media_list::is_media_name(n); }),
                    names.end());
        if (names.empty()) note(L"Folder " + folder + L" holds no media files");
        // The file system promises no order, so the names are sorted here, after the filter has
        // left fewer to compare.
        std::sort(names.begin(), names.end(), media_list::name_before);
        for (const std::wstring& name : names) {
            add_entry(utility::in_folder(folder, name));
            // Without this return, each further name would add the same kind of cut note again.
            if (ended) return;
        }
    }

    void add_list(const std::wstring& path)
    {
        if (!may_read(path)) return;
        std::string bytes;
        unsigned long long size = 0;
        unsigned long error = 0;
        // Only what earlier lists left of the byte budget may be read. The subtraction cannot
        // wrap, because read returns no more than its limit and partial lines only lower the
        // count.
        if (!files.read(path, bounds.bytes - bytes_read, bytes, size, error)) {
            std::wostringstream text;
            text << L"Playlist file " << path << L" cannot be read: error " << error;
            note(text.str());
            return;
        }
        const bool partial = size > bytes.size();
        if (partial) drop_partial_line(bytes);
        bytes_read += bytes.size();

        const playlist_file::contents list = playlist_file::read(bytes, path, files.ansi_code_page());
        if (list.binary) {
            note(L"Playlist file " + path + L" is not text: nothing read");
            return;
        }
        if (list.skipped != 0) {
            std::wostringstream text;
            text << L"Playlist file " << path << L": lines that name nothing, skipped: " << list.skipped;
            note(text.str());
        }
        // Said only when neither a cut nor skipped lines already explain the empty result.
        if (list.names.empty() && !partial && list.skipped == 0) note(L"Playlist file " + path + L" holds no entries");

        // Marks this list as being read while its names are expanded, so that may_nest can detect
        // loops and measure depth. The push and the pop must stay paired; the break below still
        // reaches the pop.
        open_lists.push_back(path);
        for (std::size_t i = 0; i < list.names.size() && !ended; ++i) {
            const std::wstring& name = list.names[i];
            // A refused nested list stops the rest of this list only. ended stays unset, so the
            // list that named this one goes on with its next line.
            if (!command_line::is_url(name) && playlist_file::is_playlist_name(name) &&
                files.what_is(name) == media_list::file_system::file && !may_nest(path, name, list.lines[i]))
                break;
            add_item(name);
        }
        open_lists.pop_back();

        // Checked after the loop so that the whole lines that were read still give their entries.
        // If ended is already set, another limit has written its note.
        if (partial && !ended) {
            std::wostringstream text;
            text << L"Playlist file " << path << L" read only in part: " << bounds.bytes
                 << L" bytes of playlist files at most";
            note(text.str());
            ended = true;
        }
    }

    // Whether the list may read the list its line names; notes the cut when not.
    bool may_nest(const std::wstring& list, const std::wstring& name, std::size_t line)
    {
        // Open lists are stored by full path, so the name must be made absolute too, or a relative
        // spelling of the same file would hide a loop.
        const std::wstring full = files.full_path(name);
        const bool open = std::any_of(open_lists.begin(), open_lists.end(),
                                      [&full](const std::wstring& l) { return utility::same_ignoring_case(l, full); });
        // The calling list is itself in open_lists. With a depth of 8, the seventh nested list may
        // open an eighth, but the eighth may open none.
        if (!open && open_lists.size() < bounds.depth) return true;
        std::wostringstream text;
        text << L"Playlist file " << list << L" cut at line " << line << L": ";
        if (open) text << L"it names a list being read";
        else text << L"lists nest deeper than " << bounds.depth;
        note(text.str());
        return false;
    }

    media_list::file_system& files;
    const media_list::limits bounds;
    std::vector<std::wstring> open_lists;
    std::size_t reads = 0;
    std::size_t bytes_read = 0;
    bool ended = false;
};

} // namespace

bool media_list::is_media_name(const std::wstring& name)
{
    // Only the last dot counts: "a.b.MKV" gives "mkv" once lowered, the form the table is written
    // in.
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring extension = name.substr(dot + 1);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return std::any_of(std::begin(media_extensions), std::end(media_extensions),
                       [&extension](const wchar_t* e) { return extension == e; });
}

// Serves as the order for std::sort, so it must stay a strict ordering: equal names give false
// both ways.
bool media_list::name_before(const std::wstring& a, const std::wstring& b)
{
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t i_end = i, j_end = j;
            while (i_end < a.size() && digit(a[i_end])) ++i_end;
            while (j_end < b.size() && digit(b[j_end])) ++j_end;
            // Leading zeros are skipped but the last digit is kept, so "000" compares as "0".
            std::size_t i_first = i, j_first = j;
            while (i_first + 1 < i_end && a[i_first] == L'0') ++i_first;
            while (j_first + 1 < j_end && b[j_first] == L'0') ++j_first;
            const std::wstring x = a.substr(i_first, i_end - i_first), y = b.substr(j_first, j_end - j_first);
            // Without leading zeros, the longer run is the larger number. For "ep 09" and "ep 10",
            // "9" is shorter than "10" and comes first; no conversion means no overflow on long
            // runs.
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = i_end, j = j_end;
            continue;
        }
        const wchar_t x = static_cast<wchar_t>(std::towlower(a[i])), y = static_cast<wchar_t>(std::towlower(b[j]));
        if (x != y) return x < y;
        ++i, ++j;
    }
    // At least one name is used up here, so the one with nothing left comes first: "clip" before
    // "clip 2".
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    // "clip 007" and "clip 7" get this far; the plain comparison puts "clip 007" first.
    return a < b;  // equal but for case or leading zeros: a fixed order all the same
}

media_list::result media_list::expand(const std::vector<std::wstring>& items, file_system& files,
                                      const limits& bounds)
{
    expansion run(files, bounds);
    for (const std::wstring& item : items) run.add_item(item);
    return run.out;
}
