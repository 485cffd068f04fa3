/*
 * Checks the device's texture capability bits and stops the player when they rule out textures of
 * arbitrary size. texture_caps_problem only picks the message; require_texture_caps shows it, then
 * throws it.
 */
#include "render/texture_caps.h"

#include <stdexcept>
#include <string>

message_box_function fatal_message_box = &::MessageBoxW;

const wchar_t* texture_caps_problem(DWORD texture_caps)
{
    // POW2 together with NONPOW2CONDITIONAL means limited support for other sizes, which is
    // accepted; POW2 alone is refused.
    if ((texture_caps & D3DPTEXTURECAPS_POW2) != 0 && (texture_caps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) == 0)
        return L"The device does not support non-power of 2 textures.  tolvik cannot continue.";
    if ((texture_caps & D3DPTEXTURECAPS_SQUAREONLY) != 0)
        return L"The device does not support non-square textures.  tolvik cannot continue.";
    return nullptr;
}

void require_texture_caps(const D3DCAPS9& caps, HWND owner)
{
    const wchar_t* problem = texture_caps_problem(caps.TextureCaps);
    if (problem == nullptr) return;
    fatal_message_box(owner, problem, L"Fatal Error", MB_ICONERROR);
    std::string text;  // the texts are plain ASCII
    for (const wchar_t* c = problem; *c != L'\0'; ++c) text.push_back(static_cast<char>(*c));
    throw std::runtime_error(text);
}
