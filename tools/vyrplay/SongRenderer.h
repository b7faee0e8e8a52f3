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
  /// A song whose last sound is followed by a longer silence up to its end (a
  /// damaged file can end years later) ends with its last sound instead.
  static constexpr int64_t kMaxEndSilenceUs = 10'000'000;
  /// No render is longer than this.
  static constexpr int64_t kMaxAudioUs = 24LL * 3600 * 1'000'000;

  /// The limiter's look-ahead: 2 ms at 48000 Hz.
  static constexpr int kLookAheadFrames = 96;

  /// Renders synth (not owned, at frame 0) into out. progress, when given,
  /// hears the song time rendered so far, in us, now and then. With limit,
  /// the mix goes through a look-ahead limiter to kOutputCeiling on its way
  /// out, its delay taken back, so that every frame keeps its time. Nothing is
  /// written beyond maxAudioUs (see Cut).
  SongRenderer(VyrOfflineSynth* synth, FrameSink& out, std::function<void(int64_t us)> progress = {},
               bool limit = false, int64_t maxAudioUs = kMaxAudioUs);

  /// Renders every frame before the frame of us, then plays the message, so
  /// that it sounds from that frame on.
  void Message(int64_t us, const uint8_t* bytes, int32_t len) override;
  /// Renders up to the frame of endUs (the song's end), then on, a tenth of a
  /// second at a time, until a tenth is silent (left out) or kMaxTailUs have
  /// passed. When more than kMaxEndSilenceUs of silence would come before the
  /// end, ends after the last sound instead (see EndSilenceLeftOut).
  void Finish(int64_t endUs);
  /// Renders nothing more from now on (the user asked to stop); Ok turns false.
  void Abandon();

  /// Scales the mix by gain (an amplitude) before the limiter, from the next
  /// frames on: the song's loudness gain. 1 at the start.
  void SetGain(float gain) { mGain = gain; }
  /// The frame at us: the nearest one.
  int64_t FrameAt(int64_t us) const;
  /// The frames written.
  int64_t Frames() const { return mWritten; }
  double SampleRate() const { return mRate; }
  /// The largest sample magnitude written (1 is full scale).
  float Peak() const { return mPeak; }
  /// The least gain the limiter applied (1: it never acted, or there is none).
  float LeastGain() const { return mLimiter ? mLimiter->LeastGain() : 1.0f; }
  /// The frames on which the limiter took off more than 1 dB.
  int64_t FramesLimitedOver1Db() const { return mLimiter ? mLimiter->FramesReducedOver1Db() : 0; }
  /// False once the sink has refused frames, or after Abandon.
  bool Ok() const { return mOk; }
  /// True when the song went on past maxAudioUs and was cut there.
  bool Cut() const { return mCut; }
  /// True when Finish left out a silence of more than kMaxEndSilenceUs before the song's end.
  bool EndSilenceLeftOut() const { return mEndSilenceLeftOut; }

 private:
  /// Brings the song's time to frame: renders while something sounds; once a
  /// block is silent, only counts the frames, owed as silence until something
  /// sounds again (so a long silence costs nothing until it is known to be kept).
  void RenderTo(int64_t frame);
  /// Renders the next n frames of the synthesizer into mLeft and mRight, not
  /// yet written; their peak, before the limiter.
  float Render(int32_t n);
  /// Writes the silence owed, then the n frames rendered last.
  void Emit(int32_t n, float peak);
  /// Writes the silence owed up to the song's time.
  void PayOwedSilence();
  /// Writes n frames of the song (mLeft and mRight, or silence) up to the
  /// limit; false when nothing more may be written.
  bool Put(bool silence, int64_t n);
  /// Sends n frames through the limiter, if any, to the sink, less the
  /// limiter's first frames (from before the song).
  void Deliver(float* left, float* right, int64_t n);
  /// Writes what the limiter still holds: the song's last frames.
  void Flush();

  VyrOfflineSynth* mSynth;
  std::unique_ptr<Limiter> mLimiter;
  int64_t mToDrop = 0;  // the limiter's first frames, from before the song
  FrameSink& mOut;
  std::function<void(int64_t)> mProgress;
  const double mRate;
  const int64_t mLimitFrame;
  int64_t mFrame = 0;           // the song's time, in frames
  int64_t mWritten = 0;         // frames written; those up to mFrame are owed silence
  int64_t mLastSoundFrame = 0;  // the frame after the last block that sounded
  float mPeak = 0;
  float mGain = 1;
  bool mQuiet = false;          // the last block rendered was silent, no message came since
  bool mOk = true;
  bool mCut = false;
  bool mEndSilenceLeftOut = false;
  std::vector<float> mLeft, mRight, mInterleaved, mZeroLeft, mZeroRight;
};
