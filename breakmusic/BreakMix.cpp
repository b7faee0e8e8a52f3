#include "breakmusic/BreakMix.h"

#include <algorithm>
#include <cmath>

BreakMix::BreakMix(double renderRate, int capacityFrames)
    : mRenderRate(renderRate), mCapacity(static_cast<uint64_t>(std::max(capacityFrames, 1))), mRing(2 * mCapacity) {}

int BreakMix::Room() const {
  return static_cast<int>(mCapacity - (mPushed.load(std::memory_order_relaxed) - mPulled.load(std::memory_order_acquire)));
}

void BreakMix::Push(const float* left, const float* right, int frames) {
  uint64_t at = mPushed.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i, ++at) {
    const uint64_t slot = 2 * (at % mCapacity);
    mRing[slot] = left[i];
    mRing[slot + 1] = right[i];
  }
  mPushed.store(at, std::memory_order_release);
}

bool BreakMix::PopFrame() {
  const uint64_t at = mPulled.load(std::memory_order_relaxed);
  if (at == mPushed.load(std::memory_order_acquire)) return false;
  const uint64_t slot = 2 * (at % mCapacity);
  mPrev[0] = mNext[0];
  mPrev[1] = mNext[1];
  mNext[0] = mRing[slot];
  mNext[1] = mRing[slot + 1];
  mPulled.store(at + 1, std::memory_order_release);
  return true;
}

void BreakMix::FadeTo(float level, double seconds) {
  level = std::clamp(level, 0.0f, 1.0f);
  // Asked again on its way there, a fade keeps its pace.
  if (level == mTarget.load(std::memory_order_relaxed) && level != mLevel.load(std::memory_order_relaxed)) return;
  const float distance = std::fabs(level - mLevel.load(std::memory_order_relaxed));
  // A fade of no time is a step: the next frame is at the level.
  mStepPerSecond.store(seconds > 0 ? static_cast<float>(distance / seconds) : 1e9f, std::memory_order_relaxed);
  mTarget.store(level, std::memory_order_release);
}

bool BreakMix::Silent() const {
  return mLevel.load(std::memory_order_relaxed) == 0 && mTarget.load(std::memory_order_acquire) == 0;
}

void BreakMix::Pull(double outRate, int frames, float* left, float* right) {
  const float target = mTarget.load(std::memory_order_acquire);
  const float step = outRate > 0 ? static_cast<float>(mStepPerSecond.load(std::memory_order_relaxed) / outRate) : 1;
  const double advance = outRate > 0 ? mRenderRate / outRate : 1;
  float level = mLevel.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i) {
    level = level < target ? std::min(target, level + step) : std::max(target, level - step);
    if (level == 0 && target == 0) {
      std::fill(left + i, left + frames, 0.0f);
      std::fill(right + i, right + frames, 0.0f);
      break;
    }
    // Linear interpolation between the two frames around the output's time;
    // at equal rates it lands on each frame exactly.
    bool have = mPrimed || PopFrame();
    if (have && !mPrimed) {  // the first frame pushed: the next one makes the pair
      mPrimed = true;
      mPhase = 1;
    }
    while (have && mPhase >= 1) {
      have = PopFrame();
      if (have) mPhase -= 1;
    }
    if (!have) {  // the render is behind: silence until it catches up
      left[i] = right[i] = 0;
      continue;
    }
    const float t = static_cast<float>(mPhase);
    left[i] = level * (mPrev[0] + (mNext[0] - mPrev[0]) * t);
    right[i] = level * (mPrev[1] + (mNext[1] - mPrev[1]) * t);
    mPhase += advance;
  }
  mLevel.store(level, std::memory_order_relaxed);
}
