#pragma once
// The song's gain on the live output: set from any thread, reached on the
// audio thread by a glide of a few seconds (never a step while anything is
// heard), so that a song whose loudness is measured while it plays moves to
// its level without a jump. Lock-free and allocation-free on the audio side.
#include <atomic>
#include <cstdint>

class SongGain {
 public:
  /// How fast the gain moves while gliding: 12 dB in two seconds.
  static constexpr double kGlideDbPerSecond = 6;
  /// The most a song is raised or cut here.
  static constexpr double kLimitDb = 30;

  /// The gain to reach, in dB (bounded by kLimitDb): with glide, the audio
  /// glides to it; without, it is taken at the next block (for a song about
  /// to start, whose first note must already have its gain). Any thread.
  void Set(double gainDb, bool glide);
  /// The gain the audio is at now, in dB. Any thread.
  double CurrentDb() const { return mCurrentDb.load(std::memory_order_relaxed); }

  /// Applies the gain to frames stereo frames in place, moving it towards the
  /// target by at most kGlideDbPerSecond, interpolated sample by sample. The
  /// audio thread's.
  void Apply(float* left, float* right, int frames, double sampleRate);
  /// Takes the target at once: the output is at rest and nothing is heard.
  /// The audio thread's.
  void Settle();

 private:
  std::atomic<double> mTargetDb{0};
  std::atomic<uint32_t> mJumps{0};   // bumped by each Set without glide
  uint32_t mJumpsSeen = 0;           // the audio thread's
  double mDb = 0;                    // the audio thread's
  std::atomic<double> mCurrentDb{0};  // mDb, for other threads to read
};
