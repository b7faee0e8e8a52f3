#pragma once
// A "Through" port (ALSA's "Midi Through", JACK's bridges of it) passes what it
// gets on to other programs and sounds nowhere itself, so the player's default
// output is the first port that is not one.
#include <string>

inline bool IsThroughPort(const std::string& name) { return name.find("Through") != std::string::npos; }
