/*
 * Feeds LoudnessMeter generated stereo samples and checks the loudness it reports, then checks
 * separately how LoudnessGainDb turns a measured loudness and a target into a gain.
 */
#include "loudness/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "loudness/LoudnessTarget.h"

namespace {

// Interleaved stereo with the same sample left and right: 5 seconds at 48000 give 240000 frames in
// 480000 floats, so the frame count is half the vector's size.
std::vector<float> Sine(double amplitude, double seconds, double rate = 48000) {
  std::vector<float> frames(2 * static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < frames.size() / 2; ++i)
    frames[2 * i] = frames[2 * i + 1] = static_cast<float>(amplitude * std::sin(2 * M_PI * 997 * i / rate));
  return frames;
}

TEST(LoudnessMeter, AFullScaleToneOnBothChannelsReadsAsItsPeakLevel) {
  // EBU R128's reference: a 997 Hz tone on both channels reads at its peak in dBFS.
  for (double dbfs : {-3.0, -20.0, -40.0}) {
    LoudnessMeter meter(48000);
    const std::vector<float> tone = Sine(std::pow(10, dbfs / 20), 5);
    meter.Add(tone.data(), static_cast<int64_t>(tone.size() / 2));
    EXPECT_NEAR(meter.IntegratedLufs(), dbfs, 0.1) << dbfs;
  }
}

TEST(LoudnessMeter, SilenceAndNothingAreMinusInfinity) {
  LoudnessMeter nothing(48000);
  EXPECT_TRUE(std::isinf(nothing.IntegratedLufs()));
  LoudnessMeter silence(48000);
  const std::vector<float> zeros(2 * 48000 * 3, 0.0f);
  silence.Add(zeros.data(), 48000 * 3);
  EXPECT_TRUE(std::isinf(silence.IntegratedLufs()));
}

TEST(LoudnessGain, BringsASongToTheTargetWithinBounds) {
  struct Case {
    double measured, gain;
  };
  // Within the bounds the gain is target minus measured: -18 - (-20) = 2. A reading of -60 would
  // need 42 and one of 20 would need -38, so each stops at its limit; minus infinity and NaN give
  // 0.
  for (const Case& c : {Case{-8, -10}, Case{-18, 0}, Case{-20, 2}, Case{-29, 11}, Case{-60, kMaxLoudnessBoostDb},
                        Case{20, -kMaxLoudnessCutDb}, Case{-INFINITY, 0}, Case{NAN, 0}})
    EXPECT_DOUBLE_EQ(LoudnessGainDb(c.measured, -18), c.gain) << c.measured;
}

}  // namespace
