// The notice of a change over the picture.
#include "player/tolvik.h"

#include "render/player_scene.h"

void tolvik::show_notice(const std::wstring& text)
{
    // A core without a scene (a test's) has nowhere to show it.
    if (scene) scene->show_notice(text, static_cast<std::int64_t>(::GetTickCount64()));
}
