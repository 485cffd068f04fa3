// The system's multimedia drivers, loaded once before any filter graph
// lists the devices they serve.
#pragma once

// Makes the first call into the MIDI functions, which loads every
// multimedia driver. Building a graph lists the audio devices again, the
// MIDI outputs among them, on whichever thread builds it; under Wine that
// first call loads the drivers without a lock, and a second thread that
// meets it there calls through a driver entry not yet set (a null call or
// an assertion in winmm). Called on one thread before any graph is built,
// it leaves the later calls nothing to load. Elsewhere it only counts the
// MIDI outputs.
void load_multimedia_drivers();
