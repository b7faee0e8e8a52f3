#include "plugin_qt/Reverb.h"

#include <algorithm>
#include <cmath>

namespace {

// The lines' lengths at 44100 Hz, before the factor below: prime, so that
// their echoes seldom meet.
constexpr int kNominalLengths[] = {601, 691, 773, 839, 919, 997, 1061, 1129};
// Twice the nominal lengths, and in proportion above 44100 Hz, keep the
// density of echoes at any rate; the modulation's depth follows the rate too.
constexpr double kLengthFactor = 2.0, kNominalDepth = 4.0, kBaseRate = 44100.0;
// FluidSynth sizes the lines for the highest rate it allows, whatever the
// rate it runs at: so do we, to sound the same.
constexpr double kSizingRate = 96000.0;
constexpr int kUpdateEvery = 50;   // samples between moves of the read positions
constexpr double kModulationHz = 1.0;
constexpr double kMinSeconds = 0.7, kMaxSeconds = 12.5;  // reverb time at room size 0 and 1
constexpr float kInputGain = 0.1f;  // fed gently, for a flatter response
constexpr float kWetScale = 5.0f, kWidthScale = 0.2f;
// Added and taken away again, it turns the decaying lines' denormal numbers
// (slow on x86) into zeros, and leaves anything heard as it is: silence
// stays exactly zero.
constexpr float kFlush = 1e-18f;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

float Reverb::Line::Read() {
  float out = samples[read];
  if (++read >= static_cast<int>(samples.size())) read = 0;
  out += fraction * (samples[read] - previous);
  previous = out;
  return out;
}

void Reverb::Line::Write(float value) {
  samples[write] = value;
  if (++write >= static_cast<int>(samples.size())) write = 0;
}

Reverb::Reverb(double sampleRate, double roomSize, double damp, double width, double level) {
  const double sizing = std::max(sampleRate, kSizingRate) / kBaseRate;
  const int depth = static_cast<int>(kNominalDepth * std::max(1.0, sampleRate / kBaseRate));
  const double period = 1 / sampleRate;
  int lengths[kLines];  // the delay about which each line's read position swings
  for (int i = 0; i < kLines; ++i) {
    const int nominal = static_cast<int>(kNominalLengths[i] * kLengthFactor * sizing);
    Line& line = mLines[i];
    line.depth = std::min(depth, nominal - 1);
    line.samples.assign(static_cast<size_t>(nominal + kNominalDepth * sizing + 1), 0.0f);
    lengths[i] = static_cast<int>(line.samples.size()) - line.depth - 1;
    line.center = 1 + line.depth;
    line.phase = 2 * kPi * i / kLines;
  }
  mStep = 2 * kPi * kModulationHz * kUpdateEvery / sampleRate;
  mSinceUpdate = kUpdateEvery;  // the first sample sets the read positions

  // The reverb time at 0 Hz from the room size, on the longest line; damping
  // shortens it towards half the rate.
  roomSize = std::clamp(roomSize, 0.0, 1.0);
  damp = std::clamp(damp, 0.0, 1.0);
  const double longest = lengths[kLines - 1];
  const double gainAtMax = std::pow(10, -3 * longest * period / kMaxSeconds);
  const double gainAtMin = std::pow(10, -3 * longest * period / kMinSeconds);
  const double loopGain = gainAtMin + roomSize * (gainAtMax - gainAtMin);
  const double seconds = -3 * std::log(10.0) * longest * period / std::log(loopGain);
  const double alpha2 = 1 / (1 - damp / (0.25 * std::log(loopGain)));
  const double alpha = std::sqrt(alpha2);
  // The tone corrector evens out what the damping takes from the highs.
  const double beta = (1 - alpha) / (1 + alpha);
  mToneB1 = static_cast<float>(1 / (1 - beta));
  mToneB2 = static_cast<float>(beta / (1 - beta));
  for (int i = 0; i < kLines; ++i) {
    const double gain = std::pow(10, -3 * lengths[i] * period / seconds);
    const double pole = 0.25 * std::log(gain) * (1 - 1 / alpha2);
    mLines[i].gain = static_cast<float>(gain * (1 - pole));
    mLines[i].feedback = static_cast<float>(pole);
  }

  // Each line goes to both sides, with signs that differ between them, so
  // that the two sides decorrelate; width blends them back.
  level = std::clamp(level, 0.0, 1.0);
  const double wet = level * kWetScale / (1 + width * kWidthScale);
  const double same = wet * (width / 2 + 0.5), cross = wet * ((1 - width) / 2);
  for (int i = 0; i < kLines; ++i) {
    mOutLeft[i] = static_cast<float>(i & 1 ? -same : same);
    mOutRight[i] = static_cast<float>(i & 2 ? -same : same);
  }
  mCross = same > 0 ? static_cast<float>(cross / same) : 0.0f;
}

void Reverb::Process(const float* send, float* left, float* right, int frames) {
  for (int k = 0; k < frames; ++k) {
    if (++mSinceUpdate > kUpdateEvery) mSinceUpdate = 1;
    const bool update = mSinceUpdate == 1;
    float x = send[k] * kInputGain;
    const float toned = x * mToneB1 - mToneB2 * mToneLast;
    mToneLast = x;
    x = toned;

    float out[kLines];
    float sum = 0, outLeft = 0, outRight = 0;
    for (int i = 0; i < kLines; ++i) {
      Line& line = mLines[i];
      if (update) {
        const int size = static_cast<int>(line.samples.size());
        if ((line.phase += mStep) > 2 * kPi) line.phase -= 2 * kPi;
        const double at = line.center + std::sin(line.phase) * line.depth;
        const double whole = std::floor(at);
        line.read = static_cast<int>(whole);
        if (line.read >= size) line.read -= size;
        if (line.read < 0) line.read += size;
        line.fraction = static_cast<float>(at - whole);
        if ((line.center += kUpdateEvery) >= size) line.center -= size;
      }
      float d = line.Read();
      d = d * line.gain + line.feedback * line.damped;
      d += kFlush;
      d -= kFlush;
      line.damped = d;
      out[i] = d;
      sum += d;
      outLeft += mOutLeft[i] * d;
      outRight += mOutRight[i] * d;
    }
    // The Householder matrix (identity less 2/N of every output), each line
    // fed from the next one's output.
    const float common = sum * (-2.0f / kLines) + x;
    for (int i = 1; i < kLines; ++i) mLines[i - 1].Write(out[i] + common);
    mLines[kLines - 1].Write(out[0] + common);

    left[k] += outLeft + outRight * mCross;
    right[k] += outRight + outLeft * mCross;
  }
}
