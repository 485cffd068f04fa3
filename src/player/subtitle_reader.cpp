/*
 * Turns the bytes of a subtitles file into cues sorted by start time. After the size limit and the
 * decoding, parse takes the text line by line: line_cursor finds the lines, and cue_reader gathers
 * those between two blank ones into one cue, with parse_time for its times and clean_line for its
 * text. A block that breaks the rules is counted and passed over, so the cues after it are still
 * read. A cue is added only in end_block, which therefore has to run after the last line too.
 */
#include "player/subtitle_reader.h"

#include "shell/playlist_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const std::int64_t units_per_millisecond = 10000;

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool is_letter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool is_high_surrogate(wchar_t c) { return c >= 0xd800 && c <= 0xdbff; }

bool is_low_surrogate(wchar_t c) { return c >= 0xdc00 && c <= 0xdfff; }

bool blank_line(const wchar_t* begin, const wchar_t* end)
{
    return std::all_of(begin, end, [](wchar_t c) { return is_blank(c); });
}

// Whether the line starts with the word: alone, or followed by a blank.
bool starts_with_word(const wchar_t* begin, const wchar_t* end, const wchar_t* word)
{
    const std::size_t length = std::wcslen(word);
    if (static_cast<std::size_t>(end - begin) < length || !std::equal(word, word + length, begin)) return false;
    return begin + length == end || is_blank(begin[length]);
}

const wchar_t* find_arrow(const wchar_t* begin, const wchar_t* end)
{
    const wchar_t arrow[] = L"-->";
    const wchar_t* found = std::search(begin, end, arrow, arrow + 3);
    return found == end ? nullptr : found;
}

// Reads the digits at `at` as a number of 1 to `most` digits.
bool read_number(const wchar_t*& at, const wchar_t* end, std::size_t most, std::int64_t& value,
                 std::size_t& digits)
{
    value = 0;
    digits = 0;
    while (at != end && is_digit(*at)) {
        // Too many digits fail instead of being cut: with `most` 3, "1234" is refused, not read as
        // 123. The callers' small limits also keep the value far from overflow.
        if (++digits > most) return false;
        value = value * 10 + (*at - L'0');
        ++at;
    }
    return digits > 0;
}

// The lines of a text; CR LF, LF and CR each end one.
class line_cursor {
public:
    explicit line_cursor(const std::wstring& text) : at(text.data()), end(text.data() + text.size()) {}

    bool next(const wchar_t*& line_begin, const wchar_t*& line_end)
    {
        if (at == end) return false;
        line_begin = at;
        while (at != end && *at != L'\r' && *at != L'\n') ++at;
        line_end = at;
        if (at != end && *at == L'\r') ++at;
        // Takes the LF of a CR LF together with its CR, so the pair is one line end and the line
        // numbers stay right. Testing at == line_end first keeps at[-1] from being read when the
        // text begins with an LF.
        if (at != end && *at == L'\n' && (at == line_end || at[-1] == L'\r')) ++at;
        ++number;
        return true;
    }

    std::size_t number = 0;

private:
    const wchar_t* at;
    const wchar_t* end;
};

// Where the next `wanted` character at or after `from` is, remembered so
// that a long line with many openings and no closing is still read once.
class closing_finder {
public:
    closing_finder(const wchar_t* b, const wchar_t* e, wchar_t c) : end(e), wanted(c), found(b) {}

    // Calls must come with `from` moving forward and before the end: the remembered position
    // serves every opening before it, and a null answer holds for the rest of the line.
    const wchar_t* after(const wchar_t* from)
    {
        if (found == nullptr) return nullptr;
        if (found <= from) {
            found = std::find(from + 1, end, wanted);
            if (found == end) found = nullptr;
        }
        return found;
    }

private:
    const wchar_t* end;
    wchar_t wanted;
    const wchar_t* found;
};

struct entity {
    const wchar_t* name;
    const wchar_t* replacement;
};

const entity entities[] = {
    {L"&amp;", L"&"}, {L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&nbsp;", L" "}, {L"&quot;", L"\""},
    {L"&apos;", L"'"}, {L"&lrm;", L""},  {L"&rlm;", L""},
};

// Whether an override's inside holds \an7, \an8 or \an9.
bool asks_for_top(const wchar_t* begin, const wchar_t* end)
{
    const wchar_t tag[] = L"\\an";
    for (const wchar_t* at = std::search(begin, end, tag, tag + 3); at != end;
         at = std::search(at + 1, end, tag, tag + 3)) {
        // The length test guards at[3], and the character after it must not be a digit, so \an8
        // counts and \an80 does not.
        if (end - at >= 4 && at[3] >= L'7' && at[3] <= L'9' && (end - at == 4 || !is_digit(at[4]))) return true;
    }
    return false;
}

// The cue being read, line by line, and the end of it.
class cue_reader {
public:
    cue_reader(const subtitles::limits& l, subtitles::reading& r) : bounds(l), out(r) {}

    // A small state machine, fed the lines that are not blank. The times may stand on a block's
    // first line or, after a number or identifier, on its second; the lines after them are text.
    void line(const wchar_t* begin, const wchar_t* end, std::size_t number, bool header_block)
    {
        if (mode == ignoring) return;
        if (mode == outside) {
            mode = first_line;
            first_line_number = number;
            if (header_block || (out.webvtt && (starts_with_word(begin, end, L"NOTE") ||
                                                starts_with_word(begin, end, L"STYLE") ||
                                                starts_with_word(begin, end, L"REGION")))) {
                mode = ignoring;
                return;
            }
        }
        if (mode == first_line || mode == second_line) {
            const wchar_t* arrow = find_arrow(begin, end);
            if (arrow != nullptr) return timing(begin, arrow, end);
            if (mode == second_line) return skip(L"no times");
            mode = second_line;  // the cue's number or identifier
            return;
        }
        bool top = false;
        std::wstring text = subtitles::clean_line(begin, end, top);
        // Taken before the tests below, so an override counts even on a line that is otherwise
        // empty or beyond the line limit.
        current.top = current.top || top;
        if (text.empty()) return;
        if (lines == bounds.lines_per_cue) {
            cut = true;
            return;
        }
        if (text.size() > bounds.characters_per_line) {
            // clean_line leaves no lone surrogate, so a low one at this index has its high half
            // just before it: with a limit of 500 and a pair at 499 and 500, 499 characters stay.
            std::size_t keep = bounds.characters_per_line;
            if (is_low_surrogate(text[keep])) --keep;  // not between the halves of a pair
            text.resize(keep);
            cut = true;
        }
        if (lines > 0) current.text += L'\n';
        current.text += text;
        ++lines;
    }

    // A blank line or the end of the text.
    void end_block()
    {
        if (mode == text_lines) {
            if (current.text.empty()) {
                skip(L"no text");
            } else if (out.cues.size() == bounds.cues) {
                skip(L"more cues than the player keeps");
            } else {
                if (cut) ++out.cut;
                out.cues.push_back(std::move(current));
            }
        } else if (mode == second_line) {
            skip(L"no times");
        }
        mode = outside;
        // Needed after the move, which leaves the cue's text unspecified, and so that `top` and
        // the times do not pass to the next cue.
        current = subtitles::cue();
        lines = 0;
        cut = false;
    }

private:
    void timing(const wchar_t* begin, const wchar_t* arrow, const wchar_t* end)
    {
        const wchar_t* start_end = arrow;
        while (start_end != begin && is_blank(start_end[-1])) --start_end;
        const wchar_t* start_begin = begin;
        while (start_begin != start_end && is_blank(*start_begin)) ++start_begin;
        const wchar_t* end_begin = arrow + 3;
        while (end_begin != end && is_blank(*end_begin)) ++end_begin;
        // Ends at the first blank, so what WebVTT may put after the times, as in "00:04.000
        // align:start", is ignored.
        const wchar_t* end_end = std::find_if(end_begin, end, [](wchar_t c) { return is_blank(c); });
        if (!subtitles::parse_time(start_begin, start_end, bounds.latest, current.start) ||
            !subtitles::parse_time(end_begin, end_end, bounds.latest, current.end))
            return skip(L"bad times");
        if (current.end <= current.start) return skip(L"an end not after its start");
        mode = text_lines;
    }

    void skip(const wchar_t* reason)
    {
        // A skipped block is counted once, since the mode set below ignores its remaining lines.
        // The reported line is the block's first, not the one that failed; zero means none yet, as
        // lines count from 1.
        ++out.skipped;
        if (out.first_skipped_line == 0) {
            out.first_skipped_line = first_line_number;
            out.first_skipped_reason = reason;
        }
        mode = ignoring;
    }

    enum { outside, first_line, second_line, text_lines, ignoring } mode = outside;
    const subtitles::limits& bounds;
    subtitles::reading& out;
    subtitles::cue current = subtitles::cue();
    std::size_t first_line_number = 0;
    std::size_t lines = 0;
    bool cut = false;
};

} // namespace

std::wstring subtitles::decode(const std::string& bytes, UINT ansi_code_page)
{
    return playlist_file::decode(bytes, false, ansi_code_page);
}

// Reads two or three parts split by colons, then an optional fraction, and accepts the text only
// if nothing is left over. `time` may be written even when the result is false. For "1:02:03,45"
// the parts are 1, 2 and 3 and the fraction is 450, giving 3723450 ms or 37234500000 units.
bool subtitles::parse_time(const wchar_t* begin, const wchar_t* end, std::int64_t latest, std::int64_t& time)
{
    std::int64_t parts[3] = {};
    std::size_t count = 0;
    const wchar_t* at = begin;
    for (;;) {
        std::size_t digits = 0;
        // Hours may be long (the check against `latest` bounds them);
        // minutes and seconds take two digits at most.
        if (!read_number(at, end, count == 0 ? 3 : 2, parts[count], digits)) return false;
        ++count;
        if (at == end || *at != L':') break;
        if (count == 3) return false;
        ++at;
    }
    if (count < 2) return false;
    std::int64_t fraction = 0;
    if (at != end && (*at == L',' || *at == L'.')) {
        ++at;
        std::size_t digits = 0;
        if (!read_number(at, end, 3, fraction, digits)) return false;
        // The digits count from the left of the fraction: ",5" is 500 ms and ",05" is 50 ms.
        for (; digits < 3; ++digits) fraction *= 10;
    }
    if (at != end) return false;
    const std::int64_t hours = count == 3 ? parts[0] : 0;
    // Counted from the last part, since the hours may be absent: "02:03" fills only parts[0] and
    // parts[1].
    const std::int64_t minutes = parts[count - 2];
    const std::int64_t seconds = parts[count - 1];
    if (minutes >= 60 || seconds >= 60) return false;
    time = (((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction) * units_per_millisecond;
    return time < latest;
}

// Goes over the line once, copying what is shown and jumping over markup. `top` is set here but
// never cleared, so the caller must give it a value first.
std::wstring subtitles::clean_line(const wchar_t* begin, const wchar_t* end, bool& top)
{
    std::wstring text;
    text.reserve(static_cast<std::size_t>(end - begin));
    closing_finder brace(begin, end, L'}');
    closing_finder angle(begin, end, L'>');
    for (const wchar_t* at = begin; at != end; ++at) {
        const wchar_t c = *at;
        if (c == L'{' && at + 1 != end && at[1] == L'\\') {
            if (const wchar_t* close = brace.after(at)) {
                top = top || asks_for_top(at + 1, close);
                at = close;
                continue;
            }
        }
        // A letter, digit or slash must follow, so "a < b" keeps its sign, while "</i>" and a
        // WebVTT time tag such as "<00:01.000>" go. An opening that is never closed stays as text.
        if (c == L'<' && at + 1 != end && (is_letter(at[1]) || is_digit(at[1]) || at[1] == L'/')) {
            if (const wchar_t* close = angle.after(at)) {
                at = close;
                continue;
            }
        }
        if (c == L'&') {
            const entity* named = std::find_if(std::begin(entities), std::end(entities), [&](const entity& e) {
                const std::size_t length = std::wcslen(e.name);
                return static_cast<std::size_t>(end - at) >= length && std::equal(e.name, e.name + length, at);
            });
            if (named != std::end(entities)) {
                text += named->replacement;
                // One less than the name's length, as the loop steps once more. The replacement is
                // not looked at again: "&amp;lt;" gives "&lt;", not "<".
                at += std::wcslen(named->name) - 1;
                continue;
            }
        }
        if (c == L'\t') {
            text += L' ';
        } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xfeff) {
            // Control characters and stray byte-order marks show as nothing.
        } else if (is_high_surrogate(c) && at + 1 != end && is_low_surrogate(at[1])) {
            text += c;
            text += *++at;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            text += L'\xfffd';
        } else {
            text += c;
        }
    }
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    const std::size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

subtitles::reading subtitles::parse(const std::wstring& text, const limits& bounds)
{
    reading out;
    if (text.find(L'\0') != std::wstring::npos) {
        out.binary = true;
        return out;
    }
    line_cursor lines(text);
    cue_reader cues(bounds, out);
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;
    bool in_header = false;
    while (lines.next(begin, end)) {
        // A mark left here would hide the WEBVTT word, or spoil the times if they stand on this
        // line.
        if (lines.number == 1 && begin != end && *begin == 0xfeff) ++begin;
        if (lines.number == 1 && starts_with_word(begin, end, L"WEBVTT")) {
            out.webvtt = true;
            in_header = true;
        }
        if (blank_line(begin, end)) {
            cues.end_block();
            in_header = false;
            continue;
        }
        // The WEBVTT line itself comes here too, with in_header true, so its whole block is
        // ignored up to the first blank line.
        cues.line(begin, end, lines.number, in_header);
    }
    cues.end_block();
    // The file may hold its cues in any order, but track takes a lower index to mean an earlier
    // start.
    std::stable_sort(out.cues.begin(), out.cues.end(), [](const cue& a, const cue& b) { return a.start < b.start; });
    return out;
}

subtitles::reading subtitles::read(const std::string& bytes, UINT ansi_code_page, const limits& bounds)
{
    if (bytes.size() <= bounds.bytes) return parse(decode(bytes, ansi_code_page), bounds);
    // Read in part: up to the last whole line.
    std::wstring text = decode(bytes.substr(0, bounds.bytes), ansi_code_page);
    // The cut can fall inside a line, and half a time or half a text must not be read as a whole
    // one. Without any line end nothing is kept.
    const std::size_t last = text.find_last_of(L"\r\n");
    text.resize(last == std::wstring::npos ? 0 : last + 1);
    return parse(text, bounds);
}
