// Texts the player tells the user, kept in one place: the trace gives them
// now, an on-screen notice may show them later.
#pragma once

// A seek key with nothing loaded, or with a medium that cannot seek.
inline const wchar_t* const cannot_seek_notice = L"Cannot seek";
