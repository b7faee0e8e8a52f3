#pragma once
// A song's integrated loudness, measured from the renderer's own render.
#include <cstdint>

#include "loudness/LoudnessMeter.h"
#include "song/IndSong.h"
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

struct SongLoudness {
  double lufs = 0;     // integrated, at full volume without the limiter; -inf when silent
  double seconds = 0;  // of audio measured
};

/// song's channel messages rendered at their times straight through the
/// offline synthesizer, without the engine (so it may run while the engine
/// plays another song) and without its extras (system exclusives, the chase),
/// at full volume without the limiter, at most kAnalysisSeconds of it, and
/// measured: the analysis a player makes of a song it plays.
SongLoudness AnalyseSongLoudness(const IndSong& song);
/// The longest stretch of a song the analysis renders.
constexpr double kAnalysisSeconds = 3600;

/// song rendered as `vyrplay --render` renders it at full volume, without the
/// limiter and written nowhere, and measured; seconds 0 when the
/// synthesizer cannot start. Takes as long as a render.
SongLoudness MeasureSongLoudness(IndSong* song);
