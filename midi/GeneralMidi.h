#pragma once
// The General MIDI names of the 128 melodic programs, for telling a user
// which instrument a channel plays.

/// The name of program (0-127, as the program change's data byte); "" outside.
const char* GeneralMidiProgramName(int program);
