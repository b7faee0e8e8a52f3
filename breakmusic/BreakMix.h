#pragma once
// Break music on its way to the audio output: frames rendered ahead (one
// thread pushes), played at a level that fades in and out (the audio thread
// pulls), resampled when the output runs at another rate. Nothing on the
// audio thread allocates, locks or waits.
#include <atomic>
#include <cstdint>
#include <vector>

class BreakMix {
 public:
  /// renderRate: the frames' own rate; capacityFrames: how far the render may run ahead.
  BreakMix(double renderRate, int capacityFrames);

  /// Frames that may be pushed now. The rendering thread.
  int Room() const;
  /// Adds frames (at most Room()). The rendering thread.
  void Push(const float* left, const float* right, int frames);

  /// Fills frames of output at outRate with what was pushed, at the level of
  /// the fade; silence where nothing was pushed yet. While the level is 0 and
  /// stays there, nothing is taken: the music holds its place. The audio thread.
  void Pull(double outRate, int frames, float* left, float* right);

  /// The level moves in a straight line to level (an amplitude, 0 to 1) over
  /// seconds of output; a fade already on its way to level goes on at its
  /// pace. Any thread.
  void FadeTo(float level, double seconds);
  /// The level now.
  float Level() const { return mLevel.load(std::memory_order_relaxed); }
  /// True when the level is 0 and is not rising.
  bool Silent() const;

 private:
  bool PopFrame();

  const double mRenderRate;
  const uint64_t mCapacity;
  std::vector<float> mRing;  // interleaved
  std::atomic<uint64_t> mPushed{0};
  std::atomic<uint64_t> mPulled{0};
  std::atomic<float> mTarget{0};
  std::atomic<float> mStepPerSecond{0};  // how fast the level moves to the target
  std::atomic<float> mLevel{0};
  // The audio thread's own: the two frames interpolated between, and where between them.
  float mPrev[2] = {0, 0};
  float mNext[2] = {0, 0};
  double mPhase = 0;
  bool mPrimed = false;
};
