// Texts the player tells the user, kept in one place: the trace gives them
// now, an on-screen notice may show them later.
#pragma once

// A seek key with nothing loaded, or with a medium that cannot seek.
inline const wchar_t* const cannot_seek_notice = L"Cannot seek";

// The subtitles key V, and Z and X (followed by the delay, "−0.3 s").
inline const wchar_t* const subtitles_off_notice = L"Subtitles off";
inline const wchar_t* const subtitles_on_notice = L"Subtitles on";
inline const wchar_t* const subtitle_delay_notice = L"Subtitle delay ";
