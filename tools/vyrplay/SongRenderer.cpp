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
                           int64_t maxAudioUs)
    : mSynth(synth),
      mOut(out),
      mProgress(std::move(progress)),
      mRate(VyrOfflineSynth_SampleRate(synth)),
      mLimitFrame(FrameAt(maxAudioUs)) {}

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
  if (!mOk || mCut) return;
  if (end - mLastSoundFrame > FrameAt(kMaxEndSilenceUs)) {
    mEndSilenceLeftOut = true;
    return;
  }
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
  mInterleaved.resize(2 * static_cast<size_t>(n));
  VyrOfflineSynth_Render(mSynth, n, mLeft.data(), mRight.data());
  float peak = 0;
  for (int32_t i = 0; i < n; ++i) {
    mInterleaved[2 * i] = mLeft[i];
    mInterleaved[2 * i + 1] = mRight[i];
    peak = std::max({peak, std::fabs(mLeft[i]), std::fabs(mRight[i])});
  }
  return peak;
}

void SongRenderer::Emit(int32_t n, float peak) {
  PayOwedSilence();
  if (!Put(mInterleaved.data(), n)) return;
  mFrame += n;
  mPeak = std::max(mPeak, peak);
  if (peak >= kSilence) mLastSoundFrame = mFrame;
  mQuiet = peak < kRest;
  if (mProgress) mProgress(static_cast<int64_t>(static_cast<double>(mFrame) * 1e6 / mRate));
}

void SongRenderer::PayOwedSilence() {
  if (mWritten < mFrame && mZeros.empty()) mZeros.assign(2 * static_cast<size_t>(kChunkFrames), 0.0f);
  while (mWritten < mFrame) {
    if (!Put(nullptr, std::min<int64_t>(mFrame - mWritten, kChunkFrames))) return;
    if (mProgress) mProgress(static_cast<int64_t>(static_cast<double>(mWritten) * 1e6 / mRate));
  }
}

bool SongRenderer::Put(const float* interleaved, int64_t n) {
  if (!mOk || mCut) return false;
  if (mWritten + n > mLimitFrame) {
    n = mLimitFrame - mWritten;
    mCut = true;
  }
  if (n > 0 && !mOut.Write(interleaved ? interleaved : mZeros.data(), n)) mOk = false;
  mWritten += n;
  return mOk && !mCut;
}
