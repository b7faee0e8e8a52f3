// The song's gain on the live output: a glide of a few seconds to the target,
// never a step, taken at once only when asked; on a steady signal, and on a
// held note through the scheduler's output stage.
#include "plugin_qt/SongGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plugin_qt/FluidScheduler.h"
#include "plugin_qt/QTMusic.h"
#include "support/TestSoundFont.h"

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 256;

double Db(double amplitude) { return 20 * std::log10(amplitude); }

TEST(SongGainTest, GlidesToItsTargetWithoutAStepAndJumpsOnlyWhenAsked) {
  struct Case {
    double targetDb;
    double reachedDb;  // the target as bounded
  };
  for (const Case c : {Case{12, 12}, Case{-18, -18}, Case{45, SongGain::kLimitDb}}) {
    SCOPED_TRACE(c.targetDb);
    SongGain gain;
    gain.Set(c.targetDb, true);
    std::vector<float> left(kBlock), right(kBlock);
    float previous = 1;
    double largestStepDb = 0;
    int blocks = 0;
    while (std::fabs(gain.CurrentDb() - c.reachedDb) > 1e-9 && blocks < 100 * kRate / kBlock) {
      std::fill(left.begin(), left.end(), 1.0f);
      std::fill(right.begin(), right.end(), 1.0f);
      gain.Apply(left.data(), right.data(), kBlock, kRate);
      for (float sample : left) {
        largestStepDb = std::max(largestStepDb, std::fabs(Db(sample / previous)));
        previous = sample;
      }
      ++blocks;
    }
    const double seconds = blocks * kBlock / kRate;
    EXPECT_NEAR(seconds, std::fabs(c.reachedDb) / SongGain::kGlideDbPerSecond, 0.01);
    EXPECT_NEAR(Db(previous), c.reachedDb, 0.01);
    EXPECT_LT(largestStepDb, 0.001) << "a step from one sample to the next";
  }

  // Without the glide, the next block has the gain whole.
  SongGain gain;
  gain.Set(-12, false);
  float left = 1, right = 1;
  gain.Apply(&left, &right, 1, kRate);
  EXPECT_NEAR(Db(left), -12, 0.01);
  EXPECT_NEAR(gain.CurrentDb(), -12, 1e-9);
}

class SongGainOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    for (Output& output : outputs) {
      std::unique_ptr<FluidNoteAllocator> na = FluidNoteAllocator::Create(kTimGM6mb, kRate);
      ASSERT_NE(na, nullptr);
      na->SetMasterVolume(kFullMasterVolume);  // the level the plug-in plays at
      fluid_synth_reverb_on(na->Synth(), -1, 0);
      fluid_synth_chorus_on(na->Synth(), -1, 0);
      output.organ = na->NewNoteChannel(20);
      ASSERT_NE(output.organ, nullptr);
      output.scheduler = std::make_unique<FluidScheduler>(std::move(na), kRate, FluidScheduler::Timing::kAtOnce);
    }
  }

  /// The level of the next block of the output with the song's gain, in dB
  /// above the same block of the one without (the synthesizer renders both
  /// alike, so what differs is the gain alone).
  double NextBlockGainDb() {
    double energy[2] = {};
    for (int i = 0; i < 2; ++i) {
      std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
      outputs[i].scheduler->Render(0, kBlock, left.data(), right.data());
      for (float s : left) energy[i] += double(s) * s;
    }
    EXPECT_GT(energy[0], 0) << "the note is not heard";
    return 10 * std::log10(energy[1] / energy[0]);
  }

  struct Output {
    NoteChannel organ = nullptr;
    std::unique_ptr<FluidScheduler> scheduler;
  };
  Output outputs[2];  // without the song's gain, with it
  FluidScheduler& glided() { return *outputs[1].scheduler; }
};

TEST_F(SongGainOutputTest, AHeldNoteGlidesToTheSongsGainBlockByBlock) {
  // A held organ note, quiet enough that the limiter stays out of it at +12 dB.
  for (Output& output : outputs) output.scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, output.organ, 60, 30});
  const int perSecond = static_cast<int>(kRate / kBlock);
  for (int i = 0; i < perSecond / 4; ++i) ASSERT_NEAR(NextBlockGainDb(), 0, 0.01);

  glided().SetSongGain(12, true);
  double previous = 0, largestStep = 0, gain = 0;
  for (int i = 0; i < 3 * perSecond; ++i) {
    gain = NextBlockGainDb();
    largestStep = std::max(largestStep, std::fabs(gain - previous));
    previous = gain;
    if (i == perSecond) {
      EXPECT_GT(gain, 3);
      EXPECT_LT(gain, 9) << "not a glide of a few seconds";
    }
  }
  EXPECT_NEAR(gain, 12, 0.1) << "the song's gain did not raise the output";
  EXPECT_NEAR(glided().SongGainDb(), 12, 1e-6);
  EXPECT_LT(largestStep, 0.1) << "a step between two blocks";

  // Asked without the glide (a song about to start), the gain is there at once.
  glided().SetSongGain(-12, false);
  EXPECT_NEAR(NextBlockGainDb(), -12, 0.1);
}

}  // namespace
