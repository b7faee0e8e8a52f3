#include "scoring/PitchTracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <stdexcept>

struct PitchTracker::Aubio {
  aubio_pitch_t* pitch = nullptr;
  fvec_t* in = nullptr;
  fvec_t* out = nullptr;
};

namespace {

// YIN finds periods up to half its window: the window holds two periods of a
// low bass voice (60 Hz) and is a power of two, as the FFT wants: 2048
// samples at 44.1 or 48 kHz.
std::size_t WindowFor(int rate) {
  std::size_t window = 256;
  while (window < static_cast<std::size_t>(rate) * 2 / 60) window *= 2;
  return window;
}

}  // namespace

PitchTracker::PitchTracker(int sampleRate)
    : mRate(sampleRate >= kMinSampleRate ? sampleRate
                                         : throw std::invalid_argument("the sample rate is too low to track a voice")),
      mHop(static_cast<std::size_t>(std::max(1, sampleRate * kFrameMs / 1000))),
      mWindow(WindowFor(sampleRate)),
      mAubio(new Aubio) {
  // YIN computed through the FFT: the same pitches as plain YIN at a fraction
  // of its cost. (aubio's yinfft variant reports no confidence to tell a voice
  // from noise by.)
  mAubio->pitch = new_aubio_pitch("yinfast", static_cast<uint_t>(mWindow), static_cast<uint_t>(mHop),
                                  static_cast<uint_t>(sampleRate));
  mAubio->in = new_fvec(static_cast<uint_t>(mHop));
  mAubio->out = new_fvec(1);
  if (!mAubio->pitch || !mAubio->in || !mAubio->out) {
    Free(mAubio);
    throw std::runtime_error("the pitch tracker cannot be made");
  }
  aubio_pitch_set_unit(mAubio->pitch, "midi");
  aubio_pitch_set_silence(mAubio->pitch, kSilenceDb);
  mPending.reserve(mHop);
}

PitchTracker::~PitchTracker() { Free(mAubio); }

void PitchTracker::Free(Aubio* aubio) {
  if (aubio->pitch) del_aubio_pitch(aubio->pitch);
  if (aubio->in) del_fvec(aubio->in);
  if (aubio->out) del_fvec(aubio->out);
  delete aubio;
}

void PitchTracker::Push(const float* samples, std::size_t count, std::vector<VoiceFrame>* frames) {
  while (count > 0) {
    const std::size_t take = std::min(count, mHop - mPending.size());
    mPending.insert(mPending.end(), samples, samples + take);
    samples += take;
    count -= take;
    if (mPending.size() < mHop) break;
    std::copy(mPending.begin(), mPending.end(), mAubio->in->data);
    mPending.clear();
    aubio_pitch_do(mAubio->pitch, mAubio->in, mAubio->out);
    ++mFramesDone;
    // The window analysed ends with the samples just given: its middle is the
    // instant the pitch belongs to.
    const int64_t middle = mFramesDone * static_cast<int64_t>(mHop) - static_cast<int64_t>(mWindow) / 2;
    if (middle < 0) continue;
    const float midi = mAubio->out->data[0];
    const bool voiced = midi > 0 && aubio_pitch_get_confidence(mAubio->pitch) >= kMinConfidence;
    frames->push_back({middle * 1'000'000'000 / mRate, voiced ? midi : 0.0f});
  }
}

std::vector<VoiceFrame> TrackVoice(const std::vector<float>& mono, int sampleRate) {
  PitchTracker tracker(sampleRate);
  std::vector<VoiceFrame> frames;
  frames.reserve(mono.size() / std::max<std::size_t>(1, sampleRate / 100) + 1);
  tracker.Push(mono.data(), mono.size(), &frames);
  return frames;
}
