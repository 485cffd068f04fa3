#include "player/run_player.h"

#include "utility/platform.h"

int run_player()
{
    return 0;
}
