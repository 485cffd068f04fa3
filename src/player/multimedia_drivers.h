// The system's multimedia drivers, loaded once before any filter graph
// lists the devices they serve.
#pragma once

// Makes the first calls into the wave and MIDI functions, which load the
// audio devices and the multimedia drivers. Building a graph lists the
// audio devices again, their wave outputs and MIDI outputs among them, on
// whichever thread builds it. Under Wine the first call of each kind
// loads without a lock, and a second thread that calls in meanwhile
// reads a device list not yet filled or calls through a driver entry not
// yet set (a null read or call, or an assertion in winmm). Called on one
// thread before any graph is built, it leaves the later calls nothing to
// load. Elsewhere it only counts the devices.
void load_multimedia_drivers();
