#include "plugin_qt/Chorus.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLineSamples = 2048;  // the longest swing, in samples, at any rate
// The taps move every few samples; deeper swings move them a little more often.
constexpr int kUpdateShallow = 5, kUpdateDeep = 4;
constexpr int kShallowDepth = 176, kDeepDepth = kLineSamples / 2;
// Left and right as far apart as the design allows, the level kept about
// the same as with one tap.
constexpr double kWidth = 10, kWidthScale = 0.2;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

Chorus::Chorus(double sampleRate, int voices, double level, double speedHz, double depthMs)
    : mLine(kLineSamples + 1, 0.0f), mVoices(std::clamp(voices, 0, kMaxVoices)) {
  mDepth = std::min(static_cast<int>(depthMs / 1000 * sampleRate), kLineSamples) / 2;
  mUpdateEvery = kUpdateShallow;
  if (mDepth > kShallowDepth)
    mUpdateEvery += (mDepth - kShallowDepth) * (kUpdateDeep - kUpdateShallow) / (kDeepDepth - kShallowDepth);
  mSinceUpdate = mUpdateEvery;  // the first sample sets the taps
  const int size = static_cast<int>(mLine.size());
  mCenter = (size - (1 + mDepth) % size) % size;
  mStep = 2 * kPi * speedHz * mUpdateEvery / sampleRate;
  for (int i = 0; i < mVoices; ++i) mTaps[i].phase = 2 * kPi * i / std::max(mVoices, 1);

  double wet = level;
  if (mVoices > 1) {
    wet /= 1 + kWidth * kWidthScale;
    mWetSame = static_cast<float>(wet * (kWidth / 2 + 0.5));
    mWetCross = static_cast<float>(wet * ((1 - kWidth) / 2));
  } else {
    // One tap is made stereo by its sign.
    mWetSame = static_cast<float>(wet);
    mWetCross = static_cast<float>(-wet);
  }
}

void Chorus::Process(const float* send, float* left, float* right, int frames) {
  const int size = static_cast<int>(mLine.size());
  for (int k = 0; k < frames; ++k) {
    const bool update = ++mSinceUpdate >= mUpdateEvery;
    float sides[2] = {0, 0};
    float out = 0;
    for (int i = 0; i < mVoices; ++i) {
      Tap& tap = mTaps[i];
      if (update) {
        if ((tap.phase += mStep) > 2 * kPi) tap.phase -= 2 * kPi;
        const double at = mCenter + std::sin(tap.phase) * mDepth;
        const double whole = std::floor(at);
        tap.read = static_cast<int>(whole);
        if (tap.read >= size) tap.read -= size;
        if (tap.read < 0) tap.read += size;
        tap.fraction = static_cast<float>(at - whole);
      }
      out = mLine[tap.read];
      if (++tap.read >= size) tap.read = 0;
      out += tap.fraction * (mLine[tap.read] - tap.previous);  // all-pass interpolation
      tap.previous = out;
      sides[i & 1] += out;
    }
    if (update) {
      mSinceUpdate = 0;
      if ((mCenter += mUpdateEvery) >= size) mCenter -= size;
    }
    // An odd count from three on: the last tap also goes right, to balance the sides.
    if ((mVoices & 1) && mVoices > 2) sides[1] += out;
    mLine[mWrite] = send[k];
    if (++mWrite >= size) mWrite = 0;
    left[k] += sides[0] * mWetSame + sides[1] * mWetCross;
    right[k] += sides[1] * mWetSame + sides[0] * mWetCross;
  }
}
