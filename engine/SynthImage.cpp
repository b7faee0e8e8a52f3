/*
 * Initialises by resetting; memset can write -1 because each note is a single byte.
 */
#include "engine/SynthImage.h"

#include <cstring>

void NewSynth(Synth* s) { ResetSynth(s); }

void ResetSynth(Synth* s) {
  for (ChanInfoRec& c : s->chans) {
    std::memset(c.notes, -1, sizeof c.notes);
    c.sustain = 0;
  }
}
