// The texture capabilities without which the player cannot draw video:
// video textures have the exact size of the frames.
#pragma once

#include "utility/platform.h"

#include <d3d9.h>

// The fatal message for a device with these texture capabilities, or null
// when they suffice. Power-of-two-only hardware is named before square-only.
const wchar_t* texture_caps_problem(DWORD texture_caps);

typedef int(WINAPI* message_box_function)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);

// The box that tells the user why the player stops; ::MessageBoxW unless a
// test puts a recorder in its place.
extern message_box_function fatal_message_box;

// Refuses unusable hardware: shows the "Fatal Error" box owned by `owner`,
// then throws std::runtime_error with the same text.
void require_texture_caps(const D3DCAPS9& caps, HWND owner);
