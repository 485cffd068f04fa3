// What a frame's trace tells of failures. The first frame builds the
// caption: on the player's device D3DX's text builder fails and the
// fallback is traced, which is no failure of the frame.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace render_test {

inline bool is_caption_fallback(const std::string& line)
{
    return line.rfind("void __cdecl player_controls::calculate_caption(void) ", 0) == 0;
}

// The lines but the caption's fallback.
inline std::vector<std::string> frame_failures(std::vector<std::string> lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(), is_caption_fallback), lines.end());
    return lines;
}

} // namespace render_test
