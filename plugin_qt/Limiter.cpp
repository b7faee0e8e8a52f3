#include "plugin_qt/Limiter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kMinus1Db = 0.891251f;
}  // namespace

Limiter::Limiter(float ceiling, int lookAheadFrames, double releaseFrames)
    : mCeiling(ceiling),
      mLookAhead(std::max(lookAheadFrames, 0)),
      mRelease(1.0 - std::exp(-1.0 / std::max(releaseFrames, 1.0))),
      mLeft(mLookAhead + 1, 0.0f),
      mRight(mLookAhead + 1, 0.0f),
      mNeeded(mLookAhead + 1, 1.0f),
      mSmoothed(std::max(mLookAhead, 1), 1.0),
      mSmoothedSum(std::max(mLookAhead, 1)) {}

void Limiter::Process(float* left, float* right, int frames) {
  const int window = mLookAhead + 1;
  const int average = static_cast<int>(mSmoothed.size());
  for (int i = 0; i < frames; ++i) {
    const int slot = static_cast<int>(mPos % window);
    mLeft[slot] = left[i];
    mRight[slot] = right[i];
    const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
    mNeeded[slot] = peak > mCeiling ? mCeiling / peak : 1.0f;
    // The least gain needed by the frame going out and the look-ahead after
    // it: the window is searched again only when its least has left it.
    if (mNeeded[slot] <= mLeast) {
      mLeast = mNeeded[slot];
      mLeastAt = mPos;
    } else if (mPos - mLeastAt >= window) {
      mLeast = 1.0f;
      for (int64_t at = mPos - mLookAhead; at <= mPos; ++at) {
        if (at < 0 || mNeeded[at % window] > mLeast) continue;
        mLeast = mNeeded[at % window];
        mLeastAt = at;
      }
    }
    const double least = mLeast;
    mReleased = least < mReleased ? least : std::min(least, mReleased + (1.0 - mReleased) * mRelease);
    // Averaged over the look-ahead, the gain reaches what a peak needs as the
    // peak goes out: every value averaged then already holds it.
    const int smoothSlot = static_cast<int>(mPos % average);
    mSmoothedSum += mReleased - mSmoothed[smoothSlot];
    mSmoothed[smoothSlot] = mReleased;
    const double gain = std::min(mSmoothedSum / average, 1.0);
    // The frame going out is the oldest of the window.
    const int out = static_cast<int>((mPos + 1) % window);
    const float g = static_cast<float>(gain);
    left[i] = std::clamp(mLeft[out] * g, -mCeiling, mCeiling);
    right[i] = std::clamp(mRight[out] * g, -mCeiling, mCeiling);
    mLeastGain = std::min(mLeastGain, g);
    mReduced += g < kMinus1Db;
    ++mPos;
  }
}
