// Every controller of a small song reaches the synthesizer as the file sends
// it: the whole path (file, engine, note-channel device, synthesizer layer,
// offline renderer) rendered beside FluidSynth's own player reading the same
// file with the same SoundFont and settings. They agree in level (within
// 0.5 dB) and in the shape of the sound over time (10 ms loudness envelopes).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/PrivateDir.h"
#include "support/RenderComparison.h"
#include "support/SmfBytes.h"
#include "support/TempFile.h"

namespace {

constexpr uint16_t kDivision = 480;  // at 500000 us a quarter: a tick is 1.04 ms
constexpr uint8_t kDrums = 9;

struct Message {
  uint32_t tick;
  uint8_t status;
  smf::Bytes data;
};

Message Cc(uint32_t tick, uint8_t controller, uint8_t value, uint8_t chan = 0) {
  return {tick, static_cast<uint8_t>(0xB0 | chan), {controller, value}};
}

// A tune of eight notes a quarter apart, each an eighth long, on chan with
// program, plus the case's own messages, merged by tick (the case's first at
// a tick); a second of silence after.
smf::Bytes Tune(uint8_t chan, uint8_t program, std::vector<Message> messages, uint32_t noteLength = 240) {
  constexpr uint8_t kKeys[] = {60, 64, 67, 72, 67, 64, 62, 60};
  for (int i = 0; i < 8; ++i) {
    const uint32_t at = static_cast<uint32_t>(i) * 480;
    const uint8_t key = chan == kDrums ? (i % 2 ? 38 : 36) : kKeys[i];
    messages.push_back({at, static_cast<uint8_t>(0x90 | chan), {key, 100}});
    messages.push_back({at + noteLength, static_cast<uint8_t>(0x80 | chan), {key, 0}});
  }
  std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) { return a.tick < b.tick; });
  smf::Track track;
  track.Program(0, chan, program);
  uint32_t last = 0;
  for (const Message& m : messages) {
    track.Channel(m.tick - last, m.status, m.data);
    last = m.tick;
  }
  return smf::File(1, kDivision).Add(smf::Track().Tempo(0, 500000).End()).Add(track.End(960)).ToBytes();
}

struct ControllerCase {
  const char* name;
  smf::Bytes file;
};

std::vector<ControllerCase> Cases() {
  return {
      {"volume", Tune(0, 0, {Cc(0, 7, 110), Cc(1920, 7, 40)})},
      {"expression", Tune(0, 0, {Cc(1920, 11, 50)})},
      {"pan", Tune(0, 0, {Cc(0, 10, 0), Cc(1920, 10, 127)})},
      {"modulation", Tune(0, 48, {Cc(960, 1, 127)}, 470)},
      {"reverb depth", Tune(0, 0, {Cc(0, 91, 40), Cc(1920, 91, 110)})},
      {"chorus depth", Tune(0, 0, {Cc(0, 93, 60), Cc(1920, 93, 0)})},
      {"sustain", Tune(0, 0, {Cc(480, 64, 127), Cc(1900, 64, 0), Cc(2400, 64, 90), Cc(3300, 64, 20)})},
      {"sostenuto", Tune(0, 0, {Cc(100, 66, 127), Cc(2800, 66, 0)})},
      {"soft", Tune(0, 0, {Cc(1920, 67, 127)})},
      {"pitch bend, range 12 by RPN",
       Tune(0, 0,
            {Cc(0, 101, 0), Cc(0, 100, 0), Cc(0, 6, 12), Cc(0, 38, 0), {1920, 0xE0, {0x7F, 0x7F}},
             {2880, 0xE0, {0x00, 0x20}}, {3360, 0xE0, {0x00, 0x40}}})},
      {"bank select, program change", Tune(0, 0, {Cc(1900, 0, 8), Cc(1900, 32, 0), {1900, 0xC0, {25}}})},
      {"drum kit by program change", Tune(kDrums, 0, {Cc(1900, 0, 0), {1900, 0xC9, {40}}})},
  };
}

class RenderAgreementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
    if (!HaveFluidSynthProgram()) GTEST_SKIP() << "FluidSynth's program is not installed (Debian package fluidsynth)";
  }
};

}  // namespace

TEST_F(RenderAgreementTest, EachControllerSoundsAsFluidSynthPlaysTheFile) {
  const std::string theirsPath = NewPrivateSubdir() + "/fluidsynth.wav";
  for (const ControllerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const TempFile file(c.file);
    SongLoadResult loaded = smf::Load(c.file);
    ASSERT_EQ(loaded.readResult, 0);
    const StereoSound ours = RenderWithOurSynth(loaded.song.get());
    ASSERT_TRUE(RenderWithFluidSynth(kTimGM6mb, file.Path(), theirsPath));
    const StereoSound theirs = ReadStereo(theirsPath);
    unlink(theirsPath.c_str());
    ASSERT_FALSE(ours.samples.empty());
    ASSERT_FALSE(theirs.samples.empty());
    const RenderAgreement agreement = CompareRenders(ours, theirs);
    EXPECT_NEAR(agreement.levelDb, 0.0, 0.5);
    EXPECT_GE(agreement.envelopeCorrelation, 0.98);
  }
}
