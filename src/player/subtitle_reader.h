// Reading a subtitles file (SubRip .srt or WebVTT .vtt) into timed cues.
// Pure logic: no file is opened here, and the only platform call is the
// ANSI code page conversion of a file that is neither marked nor UTF-8.
#pragma once

#include "utility/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace subtitles {

// Times in 100-ns units, as the filter graph counts them.
struct cue {
    std::int64_t start;  // shown from here
    std::int64_t end;    // up to here, not at it
    // Its lines joined with '\n', markup dropped.
    std::wstring text;
    // An {\an7}, {\an8} or {\an9} override asks for the top of the picture.
    bool top;
};

// What is kept of a file, whatever it holds: beyond these, text is cut.
struct limits {
    std::size_t bytes = 16 * 1024 * 1024;  // of the file; the rest is not read
    std::size_t cues = 100000;
    std::size_t lines_per_cue = 8;
    std::size_t characters_per_line = 500;
    // A time at or beyond this is not a time of any film.
    std::int64_t latest = 100LL * 3600 * 10000000;
};

struct reading {
    // In the order of their start times; cues that start together keep
    // the file's order.
    std::vector<cue> cues;
    // Cues that could not be read: bad times, an end not after its start,
    // no text, or more than limits::cues.
    std::size_t skipped = 0;
    // Cues whose text was cut to limits::lines_per_cue lines or
    // limits::characters_per_line characters a line.
    std::size_t cut = 0;
    // The first line (from 1) of a skipped cue and why it was skipped.
    std::size_t first_skipped_line = 0;
    std::wstring first_skipped_reason;
    bool webvtt = false;
    // The text holds null characters: no text file does.
    bool binary = false;
};

// The text of a file's bytes: a UTF-8, UTF-16 LE or UTF-16 BE byte-order
// mark decides; without one, valid UTF-8 is UTF-8 and anything else is in
// the given ANSI code page.
std::wstring decode(const std::string& bytes, UINT ansi_code_page);

// The cues of a file's text. WebVTT when it starts with "WEBVTT", else
// SubRip; either format's times are taken in both, so that a file named
// for the other format still reads.
reading parse(const std::wstring& text, const limits& bounds = limits());

// decode, then parse.
reading read(const std::string& bytes, UINT ansi_code_page, const limits& bounds = limits());

// One cue line without its markup: <i>, <b>, <u>, <font ...> and the other
// tags are dropped, so are {\...} overrides (noting in `top` an \an7..9
// among them) and control characters; HTML's few named characters are
// replaced, a lone UTF-16 surrogate becomes U+FFFD, and blanks at either
// end go.
std::wstring clean_line(const wchar_t* begin, const wchar_t* end, bool& top);

// A time as "h:mm:ss,mmm" or "mm:ss.mmm" (either separator, 1 to 3
// fraction digits or none); false when it is not one, is negative or is at
// or beyond `latest`.
bool parse_time(const wchar_t* begin, const wchar_t* end, std::int64_t latest, std::int64_t& time);

} // namespace subtitles
