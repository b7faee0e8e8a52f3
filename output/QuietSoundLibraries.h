#pragma once
// ALSA's and JACK's libraries print a complaint on standard error about every
// card, sequencer and server they do not find; looking for an output finds
// several missing on most machines. The player says itself when no output at
// all can be found, so their lines only bury that one.

/// Silences both libraries' messages for the rest of the process (every
/// library in it that uses them: RtMidi, the plug-in's FluidSynth). Call once,
/// before the first output is looked for.
void QuietSoundLibraries();
