#include "tools/vyrplay/SongRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kChunkFrames = 4096;
// A tenth of a second whose samples all stay below this (-80 dBFS) ends the tail.
constexpr float kSilence = 1e-4f;

}  // namespace

SongRenderer::SongRenderer(VyrOfflineSynth* synth, FrameSink& out, std::function<void(int64_t us)> progress,
                           bool limit)
    : mSynth(synth), mOut(out), mProgress(std::move(progress)), mRate(VyrOfflineSynth_SampleRate(synth)) {
  if (!limit) return;
  mLimiter = std::make_unique<Limiter>(kOutputCeiling, kLookAheadFrames, kLimiterReleaseSeconds * mRate);
  mToDrop = kLookAheadFrames;
}

int64_t SongRenderer::FrameAt(int64_t us) const { return std::llround(static_cast<double>(us) * mRate / 1e6); }

void SongRenderer::Message(int64_t us, const uint8_t* bytes, int32_t len) {
  RenderTo(FrameAt(us));
  VyrOfflineSynth_Message(mSynth, bytes, len);
}

void SongRenderer::Finish(int64_t endUs) {
  RenderTo(FrameAt(endUs));
  const int64_t tenth = FrameAt(100'000);
  const int64_t last = FrameAt(endUs + kMaxTailUs);
  while (mFrame < last) {
    const int32_t n = static_cast<int32_t>(std::min(tenth, last - mFrame));
    const float peak = Render(n);
    if (peak < kSilence) break;  // the silent tenth is left out
    Emit(n, peak);
  }
  Flush();
}

void SongRenderer::Flush() {
  if (!mLimiter) return;
  // Silence pushes out the frames held back; they stand for the frames dropped
  // at the start, so the count stays that of the frames rendered.
  const int32_t n = mLimiter->LookAhead();
  mLeft.assign(n, 0.0f);
  mRight.assign(n, 0.0f);
  mLimiter->Process(mLeft.data(), mRight.data(), n);
  mInterleaved.resize(2 * static_cast<size_t>(n));
  float peak = 0;
  for (int32_t i = 0; i < n; ++i) {
    mInterleaved[2 * i] = mLeft[i];
    mInterleaved[2 * i + 1] = mRight[i];
    peak = std::max({peak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
  }
  if (mOk) mOk = mOut.Write(mInterleaved.data(), n);
  mPeak = std::max(mPeak, peak);
}

void SongRenderer::RenderTo(int64_t frame) {
  while (mFrame < frame) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(frame - mFrame, kChunkFrames));
    Emit(n, Render(n));
  }
}

float SongRenderer::Render(int32_t n) {
  mLeft.resize(n);
  mRight.resize(n);
  mInterleaved.resize(2 * static_cast<size_t>(n));
  VyrOfflineSynth_Render(mSynth, n, mLeft.data(), mRight.data());
  if (mLimiter) mLimiter->Process(mLeft.data(), mRight.data(), n);
  float peak = 0;
  for (int32_t i = 0; i < n; ++i) {
    mInterleaved[2 * i] = mLeft[i];
    mInterleaved[2 * i + 1] = mRight[i];
    peak = std::max({peak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
  }
  return peak;
}

void SongRenderer::Emit(int32_t n, float peak) {
  // The limiter's first frames are its delay, from before the song.
  const int32_t dropped = static_cast<int32_t>(std::min<int64_t>(mToDrop, n));
  mToDrop -= dropped;
  if (mOk && n > dropped) mOk = mOut.Write(mInterleaved.data() + 2 * static_cast<size_t>(dropped), n - dropped);
  mFrame += n;
  mPeak = std::max(mPeak, peak);
  if (mProgress) mProgress(static_cast<int64_t>(static_cast<double>(mFrame) * 1e6 / mRate));
}
