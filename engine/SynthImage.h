#pragma once
// The engine's image of the output synthesizer: which notes sound on each
// channel and where its sustain pedal stands, so that pause, seek, stop and
// reset release exactly those.
#include <cstdint>

struct ChanInfoRec {
  /// Per note: -1 not played since the last reset, 0 released, 1-127 sounding
  /// with that velocity.
  signed char notes[128];
  /// The last sustain (controller 64) value sent; 0 when up.
  unsigned char sustain;
};

struct Synth {
  ChanInfoRec chans[16];
};

/// Initialises an image: every note -1.
void NewSynth(Synth* s);
/// Every note back to -1, every pedal up.
void ResetSynth(Synth* s);
/// 0 <= ch <= 15.
inline bool ValidChan(int16_t ch) { return ch >= 0 && ch <= 15; }
/// 0 <= v <= 127.
inline bool Valid7Bit(int16_t v) { return v >= 0 && v <= 127; }
