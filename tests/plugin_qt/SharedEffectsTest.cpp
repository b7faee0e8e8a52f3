// One reverb and one chorus over the summed sends sound as FluidSynth's own:
// a synthesizer handing out its sends, through ours, against one running its
// effects, on TimGM6mb; and the offline synthesizer (eight synthesizers, one
// pair of effects) giving every note its effects wherever in a block it starts.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugin_qt/Chorus.h"
#include "plugin_qt/OfflineSynth.h"
#include "plugin_qt/Reverb.h"
#include "support/TestSoundFont.h"

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 64;

using Settings = std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)>;
using Synth = std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)>;

struct Case {
  const char* name;
  int program, reverbSend, chorusSend;  // controllers 91 and 93
};

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
};

// A synthesizer playing c's note for a second and its release for two, its
// dry sound into dry and its effect buffers into fx (their outputs or, with
// sendsOnly, its bare sends).
void Play(const Case& c, bool sendsOnly, Stereo& dry, std::vector<std::vector<float>>& fx) {
  Settings settings(new_fluid_settings(), delete_fluid_settings);
  fluid_settings_setnum(settings.get(), "synth.sample-rate", kRate);
  if (sendsOnly) {
    ASSERT_EQ(fluid_settings_setint(settings.get(), "synth.ladspa.active", 1), FLUID_OK);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  }
  Synth synth(new_fluid_synth(settings.get()), delete_fluid_synth);
  ASSERT_NE(fluid_synth_sfload(synth.get(), kTimGM6mb, 1), FLUID_FAILED);
  fluid_synth_program_change(synth.get(), 0, c.program);
  fluid_synth_cc(synth.get(), 0, 91, c.reverbSend);
  fluid_synth_cc(synth.get(), 0, 93, c.chorusSend);
  fluid_synth_noteon(synth.get(), 0, 60, 100);
  fx.assign(4, std::vector<float>(dry.left.size(), 0.0f));
  for (size_t at = 0; at < dry.left.size(); at += kBlock) {
    if (at == size_t(kRate)) fluid_synth_noteoff(synth.get(), 0, 60);
    float* out[2] = {&dry.left[at], &dry.right[at]};
    float* effects[4] = {&fx[0][at], &fx[1][at], &fx[2][at], &fx[3][at]};
    fluid_synth_process(synth.get(), kBlock, 4, effects, 2, out);
  }
}

double Energy(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += double(a[i]) * b[i];
  return sum;
}

class SharedEffects : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  }
};

TEST_P(SharedEffects, SoundAsFluidSynthsOwn) {
  const Case& c = GetParam();
  const size_t frames = size_t(3 * kRate);
  Stereo theirDry(frames), ourDry(frames);
  std::vector<std::vector<float>> theirWet, sends;
  ASSERT_NO_FATAL_FAILURE(Play(c, false, theirDry, theirWet));
  ASSERT_NO_FATAL_FAILURE(Play(c, true, ourDry, sends));
  // The sends are there: without them the effects would have nothing to work on.
  EXPECT_GT(Energy(sends[0], sends[0]) + Energy(sends[2], sends[2]), 0);

  Stereo ourWet(frames);
  Reverb(kRate).Process(sends[0].data(), ourWet.left.data(), ourWet.right.data(), int(frames));
  Chorus(kRate).Process(sends[2].data(), ourWet.left.data(), ourWet.right.data(), int(frames));
  // Theirs: the reverb and chorus outputs, left and right.
  std::vector<float> theirLeft(frames), theirRight(frames);
  for (size_t i = 0; i < frames; ++i) {
    theirLeft[i] = theirWet[0][i] + theirWet[2][i];
    theirRight[i] = theirWet[1][i] + theirWet[3][i];
  }
  const double theirs = Energy(theirLeft, theirLeft) + Energy(theirRight, theirRight);
  const double ours = Energy(ourWet.left, ourWet.left) + Energy(ourWet.right, ourWet.right);
  ASSERT_GT(theirs, 0);
  EXPECT_NEAR(10 * std::log10(ours / theirs), 0.0, 0.1) << "level of the effects, dB";
  const double together = Energy(ourWet.left, theirLeft) + Energy(ourWet.right, theirRight);
  EXPECT_GE(together / std::sqrt(ours * theirs), 0.995) << "correlation of the effects' sound";
  // The voices themselves are untouched by handing out their sends.
  EXPECT_EQ(ourDry.left, theirDry.left);
  EXPECT_EQ(ourDry.right, theirDry.right);
}

INSTANTIATE_TEST_SUITE_P(Sends, SharedEffects,
                         ::testing::Values(Case{"ReverbAlone", 0, 127, 0}, Case{"ChorusAlone", 48, 0, 127},
                                           Case{"Both", 48, 100, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// The energy after the note's release has died: the reverb's tail.
double TailEnergy(int startFrame, int reverbSend) {
  setenv(kVyrqtSoundFontVariable, kTimGM6mb, 1);
  std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                     VyrOfflineSynth_Destroy);
  if (!synth) return -1;
  const uint8_t settings[][3] = {{0xC0, 115, 0}, {0xB0, 91, uint8_t(reverbSend)}, {0xB0, 93, 0}};
  VyrOfflineSynth_Message(synth.get(), settings[0], 2);
  VyrOfflineSynth_Message(synth.get(), settings[1], 3);
  VyrOfflineSynth_Message(synth.get(), settings[2], 3);
  std::vector<float> left(static_cast<size_t>(kRate)), right(static_cast<size_t>(kRate));
  VyrOfflineSynth_Render(synth.get(), startFrame, left.data(), right.data());
  const uint8_t on[] = {0x90, 60, 127}, off[] = {0x80, 60, 0};
  VyrOfflineSynth_Message(synth.get(), on, 3);
  VyrOfflineSynth_Render(synth.get(), int(kRate / 20), left.data(), right.data());
  VyrOfflineSynth_Message(synth.get(), off, 3);
  VyrOfflineSynth_Render(synth.get(), int(kRate / 2), left.data(), right.data());  // the release
  VyrOfflineSynth_Render(synth.get(), int(kRate / 2), left.data(), right.data());
  return Energy(left, left) + Energy(right, right);
}

TEST(OfflineSharedEffects, EveryNoteReachesTheReverbWhereverInABlockItStarts) {
  if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  // A woodblock (program 116): short, so what rings after it is the reverb,
  // some of it at controller 91 = 0 too (the SoundFont's own send); full
  // send gives some 15 times that.
  const double dry = TailEnergy(0, 0);
  ASSERT_GE(dry, 0) << "the offline synthesizer does not start";
  // Frames 0, 3, 17 and 60 start their notes on four of the eight synthesizers.
  for (int start : {0, 3, 17, 60}) {
    const double wet = TailEnergy(start, 127);
    EXPECT_GT(wet, 5 * dry) << "a note from frame " << start << " leaves no reverb";
    EXPECT_NEAR(10 * std::log10(wet / TailEnergy(0, 127)), 0.0, 0.5) << "from frame " << start;
  }
}

}  // namespace
