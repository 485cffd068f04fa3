/*
 * Turns the raw bytes of a list into paths. read() drives the work: decode() picks the encoding
 * from a byte-order mark, the extension or the validity of the bytes, folder_of() finds where
 * relative names start, and each usable line goes through resolve(). Below that, root_length()
 * marks the part of a path that ".." cannot climb past, and combine() rebuilds a path on top of
 * it. The functions share no state; one UTF-8 walk, utf8_sequence(), serves both the validity
 * check and the conversion.
 */
#include "shell/playlist_file.h"

#include "shell/command_line.h"
#include "utility/path_text.h"

#include <cstring>
#include <cwctype>

namespace {

// The length of the UTF-8 sequence at `at` and its code point; 0 when the
// bytes there are not a valid sequence.
std::size_t utf8_sequence(const unsigned char* bytes, std::size_t size, std::size_t at, char32_t& code)
{
    // Read without a check, so the caller must pass `at` below `size`.
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length;
    // The smallest code point that needs this many bytes. It exposes overlong forms: E0 80 AF
    // decodes to 0x2F, which is below 0x800, and is refused at the end.
    char32_t least;
    // C0 and C1 could begin nothing but overlong forms, and F5 upwards would pass U+10FFFF. They
    // fall through to the 0 below together with stray continuation bytes (80 to BF).
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, least = 0x80, code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, least = 0x800, code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, least = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // Written as a subtraction because `at` is below `size`; a sequence cut off by the end of the
    // data is invalid.
    if (size - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = bytes[at + i];
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

// Past U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which gives D83D and
// DE00. The code must be at most 0x10FFFF, as utf8_sequence() ensures.
void append_code_point(std::wstring& text, char32_t code)
{
    if (code < 0x10000) {
        text += static_cast<wchar_t>(code);
    } else {
        code -= 0x10000;
        text += static_cast<wchar_t>(0xd800 + (code >> 10));
        text += static_cast<wchar_t>(0xdc00 + (code & 0x3ff));
    }
}

std::wstring from_utf8(const std::string& bytes, std::size_t from)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::wstring text;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes. `from`
    // must not exceed the size, or the subtraction wraps.
    text.reserve(bytes.size() - from);
    for (std::size_t at = from; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(data, bytes.size(), at, code);
        if (length == 0) {
            text += L'\xfffd';
            // Moves on by one byte so that decoding picks up again at the next valid lead. A final
            // E2 82 therefore gives two U+FFFD, one for each byte.
            ++at;
        } else {
            append_code_point(text, code);
            at += length;
        }
    }
    return text;
}

std::wstring from_utf16(const std::string& bytes, bool big_endian)
{
    std::wstring text;
    text.reserve(bytes.size() / 2);
    // Starts behind the two-byte mark; an odd byte at the end is dropped. Surrogates are copied as
    // they come, without checking that they pair up.
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const unsigned char first = static_cast<unsigned char>(bytes[at]);
        const unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
        text += static_cast<wchar_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

std::wstring from_code_page(const std::string& bytes, UINT code_page)
{
    if (bytes.empty()) return std::wstring();
    const int size = static_cast<int>(bytes.size());
    // The first call measures, the second fills. The explicit size keeps embedded nulls in the
    // text, where read() looks for them.
    const int length = ::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(code_page, 0, bytes.data(), size, &text[0], length);
    return text;
}

bool starts_with(const std::string& bytes, const char* head)
{
    return bytes.compare(0, std::strlen(head), head) == 0;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_drive_letter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool has_drive(const std::wstring& path) { return path.size() >= 2 && is_drive_letter(path[0]) && path[1] == L':'; }

// The end of the root of an absolute path: of "X:", "\\server\share",
// "\\?\X:" or "\\?\UNC\server\share"; 0 when it has none.
std::size_t root_length(const std::wstring& path)
{
    // Tested before the plain "\\?\" form, which would match as well. The prefix is 8 characters
    // long: for "\\?\UNC\srv\share\a" the server ends at 11 and the root at 17, without the
    // separator after the share.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        std::size_t at = path.find(L'\\', 8);
        if (at == std::wstring::npos) return path.size();
        at = path.find(L'\\', at + 1);
        return at == std::wstring::npos ? path.size() : at;
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) return has_drive(path.substr(4)) ? 6 : 4;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::size_t at = 2;
        while (at < path.size() && !is_separator(path[at])) ++at;  // server
        if (at < path.size()) ++at;
        while (at < path.size() && !is_separator(path[at])) ++at;  // share
        return at;
    }
    return has_drive(path) ? 2 : 0;
}

// Root, then the components of base and of the relative name in turn,
// "." and ".." applied.
std::wstring with_backslashes(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    return text;
}

// Joins the two and applies the dots: "C:\music\lists" with "..\a.mp3" gives "C:\music\a.mp3". The
// base has to be absolute, as its root is what the result begins with.
std::wstring combine(const std::wstring& base, const std::wstring& relative)
{
    const std::size_t root = root_length(base);
    std::vector<std::wstring> parts;
    auto take = [&parts](const std::wstring& text, std::size_t from) {
        std::size_t start = from;
        // Runs one step past the last character, so the end of the text closes the last component
        // just as a separator does.
        for (std::size_t at = from; at <= text.size(); ++at) {
            if (at < text.size() && !is_separator(text[at])) continue;
            const std::wstring part = text.substr(start, at - start);
            start = at + 1;
            if (part.empty() || part == L".") continue;
            if (part == L"..") {
                if (!parts.empty()) parts.pop_back();
                continue;
            }
            parts.push_back(part);
        }
    };
    take(base, root);
    take(relative, 0);
    std::wstring path = with_backslashes(base.substr(0, root));
    // A bare "C:" would mean the current folder of that drive, so a root with nothing below it
    // gets its separator.
    if (parts.empty()) return path + L'\\';
    for (const std::wstring& part : parts) path += L'\\' + part;
    return path;
}

bool names_nothing(const std::wstring& line)
{
    for (const wchar_t c : line)
        if (c < 0x20 || c == 0x7f) return true;
    return line.size() > playlist_file::longest_name;
}

} // namespace

bool playlist_file::is_playlist_name(const std::wstring& name)
{
    return utility::ends_with_ignoring_case(name, L".m3u") || utility::ends_with_ignoring_case(name, L".m3u8");
}

bool playlist_file::is_valid_utf8(const char* bytes, std::size_t size)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t at = 0; at < size;) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(data, size, at, code);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::wstring playlist_file::decode(const std::string& bytes, bool m3u8, UINT ansi_code_page)
{
    if (starts_with(bytes, "\xff\xfe")) return from_utf16(bytes, false);
    if (starts_with(bytes, "\xfe\xff")) return from_utf16(bytes, true);
    if (starts_with(bytes, "\xef\xbb\xbf")) return from_utf8(bytes, 3);
    // A .m3u8 goes this way even with bad bytes. A .m3u holding "caf" and a final E9 is not valid
    // UTF-8, as E9 needs two more bytes, and is left to the code page.
    if (m3u8 || is_valid_utf8(bytes.data(), bytes.size())) return from_utf8(bytes, 0);
    return from_code_page(bytes, ansi_code_page);
}

std::wstring playlist_file::folder_of(const std::wstring& path)
{
    const std::size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring::npos) return std::wstring();
    // The root keeps its separator: the folder of "Z:\a.m3u" is "Z:\".
    if (last == root_length(path)) return path.substr(0, last + 1);
    return path.substr(0, last);
}

std::wstring playlist_file::resolve(const std::wstring& name, const std::wstring& folder)
{
    // Has to come before the slashes are turned, which would spoil a URL.
    if (command_line::is_url(name) || name.rfind(L"\\\\?\\", 0) == 0) return name;
    const std::wstring path = with_backslashes(name);
    if (path.rfind(L"\\\\", 0) == 0) return path;
    if (has_drive(path) && path.size() > 2 && path[2] == L'\\') return path;
    // Just the folder's root is kept: "\music\a.mp3" in a list from "D:\lists" becomes
    // "D:\music\a.mp3".
    if (!path.empty() && path[0] == L'\\') return combine(folder.substr(0, root_length(folder)), path);
    // A drive followed by a backslash has returned above, so this is the "C:x" form. "c:a.mp3"
    // becomes "C:\lists\a.mp3" for the folder "C:\lists", but "c:\a.mp3" for "D:\lists".
    if (has_drive(path)) {
        const bool same_drive = has_drive(folder) && std::towlower(folder[0]) == std::towlower(path[0]);
        return same_drive ? combine(folder, path.substr(2)) : combine(path.substr(0, 2), path.substr(2));
    }
    return combine(folder, path);
}

playlist_file::contents playlist_file::read(const std::string& bytes, const std::wstring& list_path,
                                            UINT ansi_code_page)
{
    const std::wstring text = decode(bytes, utility::ends_with_ignoring_case(list_path, L".m3u8"), ansi_code_page);
    const std::wstring folder = folder_of(list_path);
    contents result;
    // Checked on the decoded text, so UTF-16 with a mark passes although its bytes contain zeros.
    if (text.find(L'\0') != std::wstring::npos) {
        result.binary = true;
        return result;
    }
    std::size_t line_number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of(L"\r\n", at);
        if (end == std::wstring::npos) end = text.size();
        // Blank and comment lines count too, so the numbers match those of a text editor.
        ++line_number;
        // On a blank line this stops at the line's end, and with nothing left it is npos. Both
        // fail `first < end`, so text[first] is not read out of range and `end - 1` below cannot
        // wrap.
        const std::size_t first = text.find_first_not_of(L" \t", at);
        if (first < end && text[first] != L'#') {
            const std::size_t last = text.find_last_not_of(L" \t", end - 1);
            const std::wstring line = text.substr(first, last + 1 - first);
            const std::wstring resolved = names_nothing(line) ? std::wstring() : resolve(line, folder);
            // The length is tested again because joining the folder may have pushed a short enough
            // line over the limit.
            if (resolved.empty() || resolved.size() > longest_name) {
                ++result.skipped;
            } else {
                result.names.push_back(resolved);
                result.lines.push_back(line_number);
            }
        }
        at = end;
        // CR LF is taken as one ending, and a lone CR or LF as one each, so no false blank line is
        // counted.
        if (at < text.size() && text[at] == L'\r') ++at;
        if (at < text.size() && text[at] == L'\n') ++at;
    }
    return result;
}
