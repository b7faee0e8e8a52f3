#pragma once
// A song's integrated loudness, measured from the renderer's own render.
#include <cstdint>

#include "loudness/LoudnessMeter.h"
#include "session/SongLoudness.h"
#include "tools/vyrplay/SongRenderer.h"

/// Passes frames on to next (when given) and measures them on the way.
class MeteringSink : public FrameSink {
 public:
  MeteringSink(double sampleRate, FrameSink* next) : mMeter(sampleRate), mNext(next) {}
  bool Write(const float* interleaved, int64_t frames) override {
    mMeter.Add(interleaved, frames);
    return !mNext || mNext->Write(interleaved, frames);
  }
  const LoudnessMeter& Meter() const { return mMeter; }

 private:
  LoudnessMeter mMeter;
  FrameSink* mNext;
};

/// song rendered as `vyrplay --render` renders it at full volume, without the
/// limiter and written nowhere, and measured; seconds 0 when the
/// synthesizer cannot start. Takes as long as a render.
SongLoudness MeasureSongLoudness(IndSong* song);
