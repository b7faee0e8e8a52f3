/*
 * Scales stereo blocks by a gain that follows a target in dB. Set publishes the target; Apply
 * moves the audio side's own value towards it once per block and ramps between the two amplitudes,
 * or takes the target whole through Settle when the jump count has changed.
 */
#include "plugin_qt/SongGain.h"

#include <algorithm>
#include <cmath>

namespace {
float Amplitude(double db) { return static_cast<float>(std::pow(10.0, db / 20)); }
}  // namespace

void SongGain::Set(double gainDb, bool glide) {
  if (!std::isfinite(gainDb)) gainDb = 0;
  mTargetDb.store(std::clamp(gainDb, -kLimitDb, kLimitDb), std::memory_order_relaxed);
  // The release pairs with the acquire in Settle: whoever sees the new count also sees the target
  // stored before it.
  if (!glide) mJumps.fetch_add(1, std::memory_order_release);
}

void SongGain::Settle() {
  mJumpsSeen = mJumps.load(std::memory_order_acquire);
  mDb = mTargetDb.load(std::memory_order_relaxed);
  mCurrentDb.store(mDb, std::memory_order_relaxed);
}

void SongGain::Apply(float* left, float* right, int frames, double sampleRate) {
  if (mJumps.load(std::memory_order_acquire) != mJumpsSeen) Settle();
  const double target = mTargetDb.load(std::memory_order_relaxed);
  // For example, 480 frames at 48000 Hz allow 0.06 dB.
  const double most = kGlideDbPerSecond * frames / sampleRate;
  const double from = mDb;
  mDb = std::clamp(target, from - most, from + most);
  mCurrentDb.store(mDb, std::memory_order_relaxed);
  if (from == 0 && mDb == 0) return;
  // Linear in amplitude across the block: within a block of a few hundred
  // frames the glide moves a few hundredths of a dB.
  const float a = Amplitude(from);
  const float step = (Amplitude(mDb) - a) / static_cast<float>(std::max(frames, 1));
  for (int i = 0; i < frames; ++i) {
    const float g = a + step * static_cast<float>(i + 1);
    left[i] *= g;
    right[i] *= g;
  }
}
