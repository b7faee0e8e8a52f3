// What the file says reaches FluidSynth as written: played through the whole
// offline synthesizer (note-channel device, scheduler, allocator) on a named
// SoundFont and listened to.
#include "plugin_qt/OfflineSynth.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <memory>
#include <vector>

#include "support/TestSoundFont.h"

namespace {

constexpr const char* kFluidR3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
using Message = std::vector<uint8_t>;

struct Sound {
  double rate = 0;
  std::vector<float> left, right;
};

/// Plays messages at frame 0, renders seconds, plays then, renders tail.
Sound Render(const char* soundFont, const std::vector<Message>& messages, double seconds) {
  setenv(kVyrqtSoundFontVariable, soundFont, 1);
  std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                     VyrOfflineSynth_Destroy);
  Sound sound;
  if (!synth) return sound;
  sound.rate = VyrOfflineSynth_SampleRate(synth.get());
  for (const Message& m : messages) VyrOfflineSynth_Message(synth.get(), m.data(), static_cast<int32_t>(m.size()));
  const auto frames = static_cast<int32_t>(seconds * sound.rate);
  sound.left.resize(frames);
  sound.right.resize(frames);
  VyrOfflineSynth_Render(synth.get(), frames, sound.left.data(), sound.right.data());
  return sound;
}

double Rms(const std::vector<float>& s, size_t from = 0) {
  double sum = 0;
  for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
  return s.size() > from ? std::sqrt(sum / double(s.size() - from)) : 0;
}

// The period of a tone near 440 Hz in samples[from, from + span), by the
// autocorrelation's peak between 380 and 500 Hz, refined between neighbours.
double Frequency(const std::vector<float>& s, double rate, size_t from, size_t span) {
  const int minLag = int(rate / 500), maxLag = int(rate / 380);
  std::vector<double> r(maxLag + 2, 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    for (size_t i = from; i < from + span; ++i) r[lag] += double(s[i]) * s[i + lag];
  int best = minLag;
  for (int lag = minLag; lag <= maxLag; ++lag)
    if (r[lag] > r[best]) best = lag;
  const double denominator = r[best - 1] - 2 * r[best] + r[best + 1];
  const double shift = denominator != 0 ? 0.5 * (r[best - 1] - r[best + 1]) / denominator : 0;
  return rate / (best + shift);
}

// The pitch to a hundredth of a cent: the lag of a hundred periods, near
// the coarse estimate, that the tone matches best over half a second.
double FineFrequency(const std::vector<float>& s, double rate) {
  const auto from = size_t(0.3 * rate), span = size_t(0.5 * rate);
  const double coarse = Frequency(s, rate, from, span);
  const int guess = int(std::lround(100 * rate / coarse));
  std::vector<double> r(2 * 60 + 1, 0.0);
  for (int k = 0; k < int(r.size()); ++k)
    for (size_t i = from; i < from + span; ++i) r[k] += double(s[i]) * s[i + size_t(guess - 60 + k)];
  const int best = int(std::max_element(r.begin() + 1, r.end() - 1) - r.begin());
  const double denominator = r[best - 1] - 2 * r[best] + r[best + 1];
  const double shift = denominator != 0 ? 0.5 * (r[best - 1] - r[best + 1]) / denominator : 0;
  return 100 * rate / (guess - 60 + best + shift);
}

// The standard deviation of the pitch over 20 ms windows, past the attack.
double PitchWobbleHz(const Sound& sound) {
  const auto window = size_t(0.02 * sound.rate);
  std::vector<double> f;
  for (size_t from = size_t(0.3 * sound.rate); from + 2 * window < sound.left.size(); from += window)
    f.push_back(Frequency(sound.left, sound.rate, from, window));
  double mean = 0, var = 0;
  for (double x : f) mean += x / double(f.size());
  for (double x : f) var += (x - mean) * (x - mean) / double(f.size());
  return std::sqrt(var);
}

bool HasPreset(const char* soundFont, int bank, int program) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = new_fluid_synth(settings);
  const int id = fluid_synth_sfload(synth, soundFont, 0);
  fluid_sfont_t* sfont = id == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(synth, id);
  const bool has = sfont && fluid_sfont_get_preset(sfont, bank, program);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return has;
}

bool Installed(const char* path) { return access(path, R_OK) == 0; }

// A flute A4 held, after the given messages.
std::vector<Message> FluteA4After(std::vector<Message> before) {
  before.insert(before.begin(), Message{0xC0, 73});
  before.push_back({0x90, 69, 100});
  return before;
}

class MessagesAsWritten : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  }
};

TEST_F(MessagesAsWritten, ChannelPressureRaisesTheVibrato) {
  const double plain = PitchWobbleHz(Render(kTimGM6mb, FluteA4After({}), 1.5));
  const double pressed = PitchWobbleHz(Render(kTimGM6mb, FluteA4After({{0xD0, 127}}), 1.5));
  RecordProperty("wobble_plain_Hz", std::to_string(plain));
  RecordProperty("wobble_pressed_Hz", std::to_string(pressed));
  // The SoundFont's default modulator: pressure to vibrato depth, 50 cents at full.
  EXPECT_GT(pressed, 2.0);
  EXPECT_GT(pressed, 4 * plain);
}

TEST_F(MessagesAsWritten, KeyPressureReachesItsNoteAlone) {
  // No default modulator listens to key pressure: the note is the same, and the
  // message is taken (FluidSynth refuses nothing here).
  const Sound plain = Render(kTimGM6mb, FluteA4After({}), 0.5);
  const Sound again = Render(kTimGM6mb, FluteA4After({{0xA0, 69, 127}}), 0.5);
  EXPECT_EQ(plain.left, again.left);
}

TEST_F(MessagesAsWritten, ABankVariationSoundsWhereTheSoundFontHasItAndBankZeroWhereNot) {
  if (!Installed(kFluidR3)) GTEST_SKIP() << kFluidR3 << " is not installed (fluid-soundfont-gm)";
  struct Case {
    const char* soundFont;
    int program;
  };
  // FluidR3 has bank 8, program 4 (a variation of the electric piano); TimGM6mb has no bank 8.
  for (const Case& c : {Case{kFluidR3, 4}, Case{kTimGM6mb, 4}}) {
    SCOPED_TRACE(c.soundFont);
    const bool has = HasPreset(c.soundFont, 8, c.program);
    EXPECT_EQ(has, c.soundFont == kFluidR3);
    const auto note = [&](uint8_t bank) {
      return Render(c.soundFont, {{0xB0, 0, bank}, {0xB0, 32, 0}, {0xC0, uint8_t(c.program)}, {0x90, 60, 100}}, 0.5);
    };
    const Sound zero = note(0), eight = note(8);
    ASSERT_GT(Rms(zero.left), 1e-3);
    if (has)
      EXPECT_NE(zero.left, eight.left) << "bank 8 plays its own preset";
    else
      EXPECT_EQ(zero.left, eight.left) << "bank 0 stands in for a missing bank";
  }
}

TEST_F(MessagesAsWritten, TheDataEntryFineHalfTunesFinely) {
  // Registered parameter 1, fine tuning: 14 bits over +-100 cents. MSB 64 with
  // LSB 0 is in tune; LSB 127 raises the pitch by 1.55 cents, as far as the
  // next MSB step (1.56 cents) does.
  const auto tuned = [](uint8_t msb, uint8_t lsb) {
    const Sound s = Render(kTimGM6mb,
                           FluteA4After({{0xB0, 101, 0}, {0xB0, 100, 1}, {0xB0, 38, lsb}, {0xB0, 6, msb}}), 1.2);
    return FineFrequency(s.left, s.rate);
  };
  const double plain = FineFrequency(Render(kTimGM6mb, FluteA4After({}), 1.2).left, 48000);
  const double low = tuned(64, 0), high = tuned(64, 127), step = tuned(65, 0);
  RecordProperty("fine_half_cents", std::to_string(1200 * std::log2(high / low)));
  RecordProperty("msb_step_cents", std::to_string(1200 * std::log2(step / low)));
  EXPECT_NEAR(1200 * std::log2(low / plain), 0, 0.1);
  EXPECT_GT(1200 * std::log2(high / low), 0.5);
  EXPECT_NEAR(1200 * std::log2(high / step), 0, 0.1);
}

TEST_F(MessagesAsWritten, ResetsRestoreTheDefaults) {
  // A channel turned down, panned hard, bent and given another program, then a reset.
  const std::vector<Message> changed{{0xC0, 40}, {0xB0, 7, 10}, {0xB0, 10, 0}, {0xE0, 0, 0x70}};
  const Message resets[] = {
      {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},  // GS
      {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},              // XG
      {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},                                // GM on
  };
  const Message note{0x90, 60, 100};
  const Sound fresh = Render(kTimGM6mb, {note}, 0.5);
  const Sound unreset = Render(kTimGM6mb, {changed[0], changed[1], changed[2], changed[3], note}, 0.5);
  EXPECT_NE(unreset.left, fresh.left);
  for (const Message& reset : resets) {
    SCOPED_TRACE(::testing::PrintToString(reset));
    std::vector<Message> messages = changed;
    messages.push_back(reset);
    messages.push_back(note);
    const Sound after = Render(kTimGM6mb, messages, 0.5);
    EXPECT_NEAR(20 * std::log10(Rms(after.left) / Rms(fresh.left)), 0, 0.1);
    EXPECT_EQ(after.left, fresh.left);
    EXPECT_EQ(after.right, fresh.right);
  }
}

TEST_F(MessagesAsWritten, AGsDrumPartMakesAChannelPlayDrums) {
  // Channel 2 (part 3: 40 13 15) to drum map 1; its note 38 is the snare, as on channel 10.
  const Message part{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x13, 0x15, 0x01, 0x17, 0xF7};
  const Sound drums = Render(kTimGM6mb, {{0x99, 38, 100}}, 0.5);
  const Sound piano = Render(kTimGM6mb, {{0x92, 38, 100}}, 0.5);
  const Sound parted = Render(kTimGM6mb, {part, {0xC2, 0}, {0x92, 38, 100}}, 0.5);
  EXPECT_NE(piano.left, drums.left);
  EXPECT_NEAR(20 * std::log10(Rms(parted.left) / Rms(drums.left)), 0, 0.1);
}

}  // namespace
