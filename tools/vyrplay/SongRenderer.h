#pragma once
// A song rendered to audio: the messages that the engine sends on its virtual
// clock, played on the offline synthesizer, each at the frame of its time.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/virtual/VirtualPlayback.h"
#include "plugin_qt/Limiter.h"
#include "plugin_qt/OfflineSynth.h"

/// Where rendered frames go: a sound file in the program, memory in tests.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  /// Takes frames stereo frames, interleaved left then right. False on a write error.
  virtual bool Write(const float* interleaved, int64_t frames) = 0;
};

class SongRenderer : public TimedMessageSink {
 public:
  /// After a song's end, rendering goes on while something still sounds (a
  /// release, the reverb), up to this long.
  static constexpr int64_t kMaxTailUs = 10'000'000;

  /// The limiter's look-ahead: 2 ms at 48000 Hz.
  static constexpr int kLookAheadFrames = 96;

  /// Renders synth (not owned, at frame 0) into out. progress, when given,
  /// hears the song time rendered so far, in us, now and then. With limit,
  /// the mix goes through a look-ahead limiter to kOutputCeiling on its way
  /// out, its delay taken back, so that every frame keeps its time.
  SongRenderer(VyrOfflineSynth* synth, FrameSink& out, std::function<void(int64_t us)> progress = {},
               bool limit = false);

  /// Renders every frame before the frame of us, then plays the message, so
  /// that it sounds from that frame on.
  void Message(int64_t us, const uint8_t* bytes, int32_t len) override;
  /// Renders up to the frame of endUs (the song's end), then on, a tenth of a
  /// second at a time, until a tenth is silent (left out) or kMaxTailUs have passed.
  void Finish(int64_t endUs);

  /// The frame at us: the nearest one.
  int64_t FrameAt(int64_t us) const;
  int64_t Frames() const { return mFrame; }
  double SampleRate() const { return mRate; }
  /// The largest sample magnitude written (1 is full scale).
  float Peak() const { return mPeak; }
  /// The least gain the limiter applied (1: it never acted, or there is none).
  float LeastGain() const { return mLimiter ? mLimiter->LeastGain() : 1.0f; }
  /// False once the sink has refused frames.
  bool Ok() const { return mOk; }

 private:
  /// Renders and writes every frame up to (not including) frame.
  void RenderTo(int64_t frame);
  /// Renders the next n frames of the synthesizer, not yet written; their peak.
  float Render(int32_t n);
  /// Writes the n frames rendered last.
  void Emit(int32_t n, float peak);

  /// Writes what the limiter still holds: the song's last frames.
  void Flush();

  VyrOfflineSynth* mSynth;
  std::unique_ptr<Limiter> mLimiter;
  int64_t mToDrop = 0;  // the limiter's first frames, from before the song
  FrameSink& mOut;
  std::function<void(int64_t)> mProgress;
  const double mRate;
  int64_t mFrame = 0;
  float mPeak = 0;
  bool mOk = true;
  std::vector<float> mLeft, mRight, mInterleaved;
};
