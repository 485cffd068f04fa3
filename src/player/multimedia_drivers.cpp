/*
 * Asks for both output device counts only for the calls' loading effect.
 */
#include "player/multimedia_drivers.h"

#include <windows.h>
#include <mmsystem.h>

void load_multimedia_drivers()
{
    ::waveOutGetNumDevs();
    ::midiOutGetNumDevs();
}
