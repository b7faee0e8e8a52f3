#pragma once
// A peak limiter for a stereo stream: no sample leaves it above the ceiling,
// and a stream that stays below it passes unchanged. With a look-ahead of L
// frames the output is L frames late and the gain falls smoothly over the L
// frames before a peak; with none (for live output, where delay costs
// latency) it falls at the peak itself. After a peak the gain comes back
// over the release time.
#include <cstdint>
#include <vector>

/// The loudest sample the player's outputs let out: -1 dBFS, which leaves room
/// for a lossy encoder's overshoot.
constexpr float kOutputCeiling = 0.8913f;
/// How long the players' limiters take to let the level back after a peak.
constexpr double kLimiterReleaseSeconds = 0.2;

class Limiter {
 public:
  /// ceiling: the largest magnitude let out (1 is full scale); releaseFrames:
  /// the gain recovers about two thirds of the way in this many frames.
  Limiter(float ceiling, int lookAheadFrames, double releaseFrames);

  /// Limits frames stereo frames in place: the output is the input of
  /// LookAhead() frames before (silence before the first).
  void Process(float* left, float* right, int frames);
  int LookAhead() const { return mLookAhead; }
  /// The smallest gain applied so far (1 when nothing was limited).
  float LeastGain() const { return mLeastGain; }
  /// The frames let out so far whose gain was more than 1 dB down: how much
  /// of a song the limiter is heard on.
  int64_t FramesReducedOver1Db() const { return mReduced; }

 private:
  const float mCeiling;
  const int mLookAhead;
  const double mRelease;  // per-frame step of the gain back towards 1
  // The last mLookAhead + 1 input frames and their needed gains, a ring.
  std::vector<float> mLeft, mRight, mNeeded;
  // The gains after release, whose last mLookAhead are averaged (a ring).
  std::vector<double> mSmoothed;
  double mSmoothedSum = 0;
  double mReleased = 1;
  float mLeast = 1;      // the least needed gain in the window
  int64_t mLeastAt = 0;  // the frame it belongs to
  int64_t mPos = 0;      // frames taken in
  float mLeastGain = 1;
  int64_t mReduced = 0;
};
