#include "tools/vyrplay/SongRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kChunkFrames = 4096;
// A tenth of a second whose samples all stay below this (-80 dBFS) ends the tail.
constexpr float kSilence = 1e-4f;
// Below this (-120 dBFS, far under the smallest step of a 16-bit file) the
// synthesizer rests until the next message: its silence is counted, not rendered.
constexpr float kRest = 1e-6f;

}  // namespace

SongRenderer::SongRenderer(VyrOfflineSynth* synth, FrameSink& out, std::function<void(int64_t us)> progress,
                           bool limit, int64_t maxAudioUs)
    : mSynth(synth),
      mOut(out),
      mProgress(std::move(progress)),
      mRate(VyrOfflineSynth_SampleRate(synth)),
      mLimitFrame(FrameAt(maxAudioUs)) {
  if (!limit) return;
  mLimiter = std::make_unique<Limiter>(kOutputCeiling, kLookAheadFrames, kLimiterReleaseSeconds * mRate);
  mToDrop = kLookAheadFrames;
}

int64_t SongRenderer::FrameAt(int64_t us) const { return std::llround(static_cast<double>(us) * mRate / 1e6); }

void SongRenderer::Message(int64_t us, const uint8_t* bytes, int32_t len) {
  RenderTo(FrameAt(us));
  if (!mOk || mCut) return;
  VyrOfflineSynth_Message(mSynth, bytes, len);
  mQuiet = false;
}

void SongRenderer::Finish(int64_t endUs) {
  const int64_t end = FrameAt(endUs);
  RenderTo(end);
  if (mOk && !mCut) {
    if (end - mLastSoundFrame > FrameAt(kMaxEndSilenceUs)) {
      mEndSilenceLeftOut = true;
    } else {
      PayOwedSilence();
      const int64_t tenth = FrameAt(100'000);
      const int64_t last = mFrame + FrameAt(kMaxTailUs);
      while (mOk && !mCut && mFrame < last) {
        const int32_t n = static_cast<int32_t>(std::min(tenth, last - mFrame));
        const float peak = Render(n);
        if (peak < kSilence) break;  // the silent tenth is left out
        Emit(n, peak);
      }
    }
  }
  Flush();
}

void SongRenderer::Flush() {
  if (!mLimiter || !mOk) return;
  // Silence pushes out the frames held back; they stand for the frames dropped
  // at the start, so the count stays that of the frames taken in.
  const int32_t n = mLimiter->LookAhead();
  mZeroLeft.assign(n, 0.0f);
  mZeroRight.assign(n, 0.0f);
  Deliver(mZeroLeft.data(), mZeroRight.data(), n);
}

void SongRenderer::Abandon() { mOk = false; }

void SongRenderer::RenderTo(int64_t frame) {
  while (mOk && !mCut && mFrame < frame) {
    if (mQuiet) {
      // Owed. The synthesizer times its notes by the frames it has rendered,
      // so a rest of any length leaves them where they belong.
      mFrame = frame;
      return;
    }
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(frame - mFrame, kChunkFrames));
    Emit(n, Render(n));
  }
}

float SongRenderer::Render(int32_t n) {
  mLeft.resize(n);
  mRight.resize(n);
  VyrOfflineSynth_Render(mSynth, n, mLeft.data(), mRight.data());
  float peak = 0;
  for (int32_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
  return peak;
}

void SongRenderer::Emit(int32_t n, float peak) {
  PayOwedSilence();
  if (!Put(false, n)) return;
  mFrame += n;
  if (peak >= kSilence) mLastSoundFrame = mFrame;
  mQuiet = peak < kRest;
  if (mProgress) mProgress(static_cast<int64_t>(static_cast<double>(mFrame) * 1e6 / mRate));
}

void SongRenderer::PayOwedSilence() {
  while (mWritten < mFrame) {
    if (!Put(true, std::min<int64_t>(mFrame - mWritten, kChunkFrames))) return;
    if (mProgress) mProgress(static_cast<int64_t>(static_cast<double>(mWritten) * 1e6 / mRate));
  }
}

bool SongRenderer::Put(bool silence, int64_t n) {
  if (!mOk || mCut) return false;
  if (mWritten + n > mLimitFrame) {
    n = mLimitFrame - mWritten;
    mCut = true;
  }
  if (n > 0) {
    if (silence) {
      // Also through the limiter: it still holds the frames before the rest.
      mZeroLeft.assign(n, 0.0f);
      mZeroRight.assign(n, 0.0f);
      Deliver(mZeroLeft.data(), mZeroRight.data(), n);
    } else {
      Deliver(mLeft.data(), mRight.data(), n);
    }
  }
  mWritten += n;
  return mOk && !mCut;
}

void SongRenderer::Deliver(float* left, float* right, int64_t n) {
  if (mGain != 1)
    for (int64_t i = 0; i < n; ++i) left[i] *= mGain, right[i] *= mGain;
  if (mLimiter) mLimiter->Process(left, right, static_cast<int>(n));
  // The limiter's first frames are its delay, from before the song.
  const int64_t dropped = std::min(mToDrop, n);
  mToDrop -= dropped;
  const int64_t kept = n - dropped;
  if (kept == 0) return;
  mInterleaved.resize(2 * static_cast<size_t>(kept));
  float peak = 0;
  for (int64_t i = 0; i < kept; ++i) {
    mInterleaved[2 * i] = left[dropped + i];
    mInterleaved[2 * i + 1] = right[dropped + i];
    peak = std::max({peak, std::fabs(left[dropped + i]), std::fabs(right[dropped + i])});
  }
  mPeak = std::max(mPeak, peak);
  if (!mOut.Write(mInterleaved.data(), kept)) mOk = false;
}
