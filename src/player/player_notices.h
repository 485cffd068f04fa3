// Texts the player tells the user, kept in one place: the trace gives some
// of them, and the on-screen notice shows them.
#pragma once

#include <cmath>
#include <string>

// A seek key with nothing loaded, or with a medium that cannot seek.
inline const wchar_t* const cannot_seek_notice = L"Cannot seek";

// The subtitles key V, and Z and X (followed by the delay, "−0.3 s").
inline const wchar_t* const subtitles_off_notice = L"Subtitles off";
inline const wchar_t* const subtitles_on_notice = L"Subtitles on";
inline const wchar_t* const subtitle_delay_notice = L"Subtitle delay ";

// Period while paused, where the graph cannot show the next frame.
inline const wchar_t* const cannot_step_notice = L"Cannot step";

// The volume keys and the wheel: the level the marker shows, in percent.
inline std::wstring volume_notice(float linear, bool muted)
{
    if (muted) return L"Muted";
    return L"Volume " + std::to_wstring(static_cast<int>(std::lround(linear * 100.0f))) + L" %";
}
