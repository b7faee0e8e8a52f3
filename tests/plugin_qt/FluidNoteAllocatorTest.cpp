// The synthesizer layer on real FluidSynth with the system's General MIDI
// SoundFont, rendered offline: no audio driver, repeatable.
#include "plugin_qt/FluidNoteAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/TestSoundFont.h"

namespace {

// Frames per second, used both to create the synthesizer and to turn seconds into frames. The two
// must agree, or Frequency would report wrong pitches.
constexpr double kRate = 48000;

struct Stereo {
  std::vector<float> left, right;
};

// The root mean square, a measure of loudness that does not depend on the length of the piece. No
// samples count as silence, which also avoids a division by zero.
double Rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

// The fundamental of a periodic tone: the shortest lag whose autocorrelation
// comes near the best one (multiples of the period correlate as well), refined
// between its neighbours.
double Frequency(const std::vector<float>& samples) {
  // At 48000 frames per second, lags from 24 to 960 frames cover tones from 2000 Hz down to 50 Hz.
  const int minLag = static_cast<int>(kRate / 2000), maxLag = static_cast<int>(kRate / 50);
  // The same number of products is summed for each lag, so the sums can be compared. The
  // subtraction is unsigned, so the input must hold more than 961 samples. With that, the largest
  // index, i + lag, is just the last sample.
  const size_t span = samples.size() - maxLag - 1;
  // Two slots more than maxLag, because the peak test and the refinement also read the neighbour
  // at maxLag + 1.
  std::vector<double> r(maxLag + 2, 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    for (size_t i = 0; i < span; ++i) r[lag] += double(samples[i]) * samples[i + lag];
  double best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[lag]);
  for (int lag = minLag; lag <= maxLag; ++lag) {
    // For 440 Hz the period is about 109.1 frames, and lags near 218 and 327 correlate almost as
    // well. Taking the first local peak within 90 percent of the best avoids an answer an octave
    // or more too low.
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // Lays a parabola through the peak and its two neighbours and takes its top. With the values
      // 8, 10 and 9 the denominator is -3 and the shift 0.17, towards the higher neighbour. Whole
      // lags alone are coarse: 109 gives 440.4 Hz and 110 gives 436.4 Hz.
      const double denominator = r[lag - 1] - 2 * r[lag] + r[lag + 1];
      const double shift = denominator != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / denominator : 0;
      return kRate / (lag + shift);
    }
  }
  return 0;
}

// Each test gets its own allocator and synthesizer. Nothing sounds in real time: the synthesizer's
// clock moves only when Render asks for frames, so a test controls exactly how long a note or its
// release lasts.
class FluidNoteAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The measures count on TimGM6mb's samples, whatever the machine's default.
    if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
    // A null function drops FluidSynth's warnings. The setting belongs to the whole process, not
    // to this synthesizer.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    na = FluidNoteAllocator::Create(kTimGM6mb, kRate);
    ASSERT_NE(na, nullptr);
    // Effects would blur the measures: a reverb tail is not the note.
    fluid_synth_reverb_on(na->Synth(), -1, 0);
    // The -1 addresses all effect groups at once.
    fluid_synth_chorus_on(na->Synth(), -1, 0);
  }

  Stereo Render(double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    // Offset 0 and step 1 for each side write the two channels into separate arrays. The call also
    // advances the synthesizer, so rendering and discarding the result is how the tests let time
    // pass.
    fluid_synth_write_float(na->Synth(), frames, out.left.data(), 0, 1, out.right.data(), 0, 1);
    return out;
  }

  // The pitch of instrument's note 69 (A4) bent by qtBend (8.8 semitones).
  double BentFrequency(NoteChannel channel, int32_t qtBend) {
    // The bend is set before the note starts, so the whole tone has one pitch. In 8.8 form a
    // semitone is 256, and two semitones are 512.
    EXPECT_EQ(na->SetController(channel, kControllerPitchBend, qtBend), 0);
    na->PlayNote(channel, 69, 100);
    Render(0.2);  // past the attack
    const double frequency = Frequency(Render(0.5).left);
    na->PlayNote(channel, 69, 0);
    // Lets the release die away, so that this note does not mix into the next measurement on the
    // same channel.
    Render(1.0);
    return frequency;
  }

  std::unique_ptr<FluidNoteAllocator> na;
};

TEST_F(FluidNoteAllocatorTest, APianoNoteSoundsAndFallsSilentAfterItsRelease) {
  NoteChannel piano = na->NewNoteChannel(1);
  ASSERT_NE(piano, nullptr);
  EXPECT_LT(Rms(Render(0.1).left), 1e-6) << "silent before any note";
  ASSERT_EQ(na->PlayNote(piano, 60, 100), 0);
  const Stereo sounding = Render(0.5);
  EXPECT_GT(Rms(sounding.left), 0.005);
  EXPECT_GT(Rms(sounding.right), 0.005);
  ASSERT_EQ(na->PlayNote(piano, 60, 0), 0);  // velocity 0 ends the note
  Render(2.0);                               // the release
  // Measured only after two seconds of release have been rendered away, since the end of a note is
  // a fade and not a cut.
  EXPECT_LT(Rms(Render(0.5).left), 1e-5);
}

TEST_F(FluidNoteAllocatorTest, ADrumKitSoundsOnItsDrumChannel) {
  NoteChannel drums = na->NewNoteChannel(kFirstDrumKit);
  ASSERT_NE(drums, nullptr);
  ASSERT_EQ(na->PlayNote(drums, 38, 110), 0);  // acoustic snare
  EXPECT_GT(Rms(Render(0.3).left), 0.005);
  fluid_preset_t* preset = fluid_synth_get_channel_preset(na->Synth(), drums->fluidChannel);
  ASSERT_NE(preset, nullptr);
  // FluidSynth keeps percussion presets in bank 128, so this shows that the kit was really chosen
  // and the sound is not a melodic instrument playing note 38.
  EXPECT_EQ(fluid_preset_get_banknum(preset), 128);
}

TEST_F(FluidNoteAllocatorTest, InstrumentNumbersSelectBankAndProgram) {
  struct Case {
    int32_t instrument;
    int bank, program;
  };
  NoteChannel channel = na->NewNoteChannel(1);
  // Instruments count from 1 and programs from 0, so 41 selects program 40 and 128 selects 127.
  // Drum kits count from kFirstDrumKit, which is program 0 in bank 128.
  for (const Case& c : {Case{1, 0, 0}, Case{41, 0, 40}, Case{128, 0, 127}, Case{kFirstDrumKit, 128, 0}}) {
    ASSERT_EQ(na->SetInstrumentNumber(channel, c.instrument), 0) << c.instrument;
    fluid_preset_t* preset = fluid_synth_get_channel_preset(na->Synth(), channel->fluidChannel);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(fluid_preset_get_banknum(preset), c.bank) << c.instrument;
    EXPECT_EQ(fluid_preset_get_num(preset), c.program) << c.instrument;
  }
  // 0 and 129 lie just outside the melodic range, and kFirstDrumKit + 128 is one past the last
  // possible kit. A refused number gives a non-zero result on an existing channel and a null
  // pointer when a new one is asked for.
  for (int32_t unknown : {0, 129, 16384, kFirstDrumKit + 128, -1}) {
    EXPECT_NE(na->SetInstrumentNumber(channel, unknown), 0) << unknown;
    EXPECT_EQ(na->NewNoteChannel(unknown), nullptr) << unknown;
  }
}

TEST_F(FluidNoteAllocatorTest, SixteenChannelsAreGrantedAndNoMore) {
  std::vector<NoteChannel> channels;
  for (int i = 0; i < FluidNoteAllocator::kChannelCount; ++i) channels.push_back(na->NewNoteChannel(1));
  for (NoteChannel channel : channels) EXPECT_NE(channel, nullptr);
  // When all channels are granted, the next request gets a null pointer, so callers have to check
  // what they receive.
  EXPECT_EQ(na->NewNoteChannel(1), nullptr);
  // The record is built here and was never granted by NewNoteChannel, and PlayNote must refuse it
  // with an error.
  NoteChannelRecord stranger{0};
  EXPECT_NE(na->PlayNote(&stranger, 60, 100), 0) << "a channel that is not the allocator's";
}

TEST_F(FluidNoteAllocatorTest, PitchBendInSemitonesMovesThePitch) {
  // The three controller messages below must go out in this order: 101 and 100 select the
  // registered parameter, and 6 then sets its value. Status 0xB marks them as control changes.
  NoteChannel flute = na->NewNoteChannel(74);
  ASSERT_NE(flute, nullptr);
  // A bend range of 12 semitones, as a song sets it (registered parameter 0).
  for (auto [controller, value] : {std::pair{101, 0}, {100, 0}, {6, 12}})
    ASSERT_EQ(na->PlayMIDIMessage(flute, 0xB, controller, value), 0);
  const double plain = BentFrequency(flute, 0);
  const double up2 = BentFrequency(flute, 2 * 256);
  const double down12 = BentFrequency(flute, -12 * 256);
  RecordProperty("A4_Hz", std::to_string(plain));
  RecordProperty("A4_plus2_Hz", std::to_string(up2));
  RecordProperty("A4_minus12_Hz", std::to_string(down12));
  EXPECT_NEAR(plain, 440, 440 * 0.02);
  // The bends are checked as ratios to the unbent tone, so a slight mistuning of the samples
  // cancels out. Two semitones up is a factor of about 1.122, and an octave down is a half.
  EXPECT_NEAR(up2 / plain, std::pow(2.0, 2 / 12.0), 0.02);
  EXPECT_NEAR(down12 / plain, 0.5, 0.02);
  // A reset centres the wheel again, and the range is 2 again.
  na->SetController(flute, kControllerPitchBend, 2 * 256);
  na->ResetNoteChannel(flute);
  EXPECT_NEAR(BentFrequency(flute, 0) / plain, 1.0, 0.01);
  // The bend of 12 semitones is the probe for the range: with the range back at 2 it is cut to two
  // semitones, a factor of about 1.122, while a range still at 12 would give 2.
  EXPECT_NEAR(BentFrequency(flute, 12 * 256) / plain, std::pow(2.0, 2 / 12.0), 0.02);
}

TEST_F(FluidNoteAllocatorTest, BendsBeyondTheChannelsRangeAreClamped) {
  NoteChannel channel = na->NewNoteChannel(1);
  // Two semitones is exactly the default range, so it already reaches the end of the 14-bit wheel,
  // and 127 semitones must stop at the same place: 16383 upwards and 0 downwards.
  for (int32_t qtBend : {2 * 256, 127 * 256, -127 * 256, -2 * 256}) {
    ASSERT_EQ(na->SetController(channel, kControllerPitchBend, qtBend), 0);
    // Starts at a value the wheel cannot have, so a call that failed to fill it in would show.
    int wheel = -1;
    fluid_synth_get_pitch_bend(na->Synth(), channel->fluidChannel, &wheel);
    EXPECT_EQ(wheel, qtBend > 0 ? 16383 : 0) << qtBend;
  }
  int sensitivity = 0;
  fluid_synth_get_pitch_wheel_sens(na->Synth(), channel->fluidChannel, &sensitivity);
  EXPECT_EQ(sensitivity, FluidNoteAllocator::kDefaultBendSemitones);
}

TEST_F(FluidNoteAllocatorTest, ControllerScalesGoBackToMidi) {
  struct Case {
    int32_t controller, qtValue, midiController, midiValue;
  };
  NoteChannel channel = na->NewNoteChannel(1);
  // Continuous controllers use 258 for each MIDI step: 16512 / 258 = 64 and 32767 / 258 gives 127.
  // Pan starts at 256 with two units for a step, so 384 becomes (384 - 256) / 2 = 64. The switches
  // 64 and 69 turn 1 into 127, because MIDI counts low values as off.
  for (const Case& c : {Case{7, 32767, 7, 127}, Case{7, 16512, 7, 64}, Case{7, 258, 7, 1},
                        Case{7, 0, 7, 0}, Case{11, 25800, 11, 100}, Case{10, 256, 10, 0},
                        Case{10, 384, 10, 64}, Case{10, 510, 10, 127}, Case{64, 1, 64, 127},
                        Case{64, 0, 64, 0}, Case{69, 1, 69, 127}, Case{70, 258, 70, 1},
                        Case{91, 10320, 91, 40}, Case{91, 0, 91, 0}, Case{95, 32767, 95, 127}}) {
    ASSERT_EQ(na->SetController(channel, c.controller, c.qtValue), 0) << c.controller;
    int value = -1;
    fluid_synth_get_cc(na->Synth(), channel->fluidChannel, c.midiController, &value);
    EXPECT_EQ(value, c.midiValue) << c.controller << " " << c.qtValue;
  }
  // Balance runs from -128 to 127 and is halved after adding 128: 0 gives 64, and both 126 and 127
  // give 127. It arrives as MIDI controller 8.
  for (auto [balance, midi] : {std::pair{-128, 0}, {0, 64}, {126, 127}, {127, 127}}) {
    ASSERT_EQ(na->SetBalance(channel, balance), 0);
    int value = -1;
    fluid_synth_get_cc(na->Synth(), channel->fluidChannel, 8, &value);
    EXPECT_EQ(value, midi) << balance;
  }
}

TEST_F(FluidNoteAllocatorTest, StopAndPauseLeaveNothingRingingUnderTheSustainPedal) {
  // A string ensemble note held by the pedal, then what the note-channel device
  // passes on when the player stops or pauses (release, bend centred, channel
  // mode controller, pedal up): silent once the release has run its course.
  struct Case {
    const char* name;
    std::vector<int32_t> controllers;  // after the note's release and the bend
    bool silent;
  };
  // All notes off by itself leaves a note held while the pedal is down, so a stop has to lift the
  // pedal too. All sound off cuts the note whatever the pedal does.
  const Case cases[] = {
      {"release only: the pedal holds it", {}, false},
      {"all notes off: the pedal still holds it", {kControllerAllNotesOff}, false},
      {"pause: pedal up", {64}, true},
      {"stop: all notes off, pedal up", {kControllerAllNotesOff, 64}, true},
      {"all sound off", {kControllerAllSoundOff}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoteChannel channel = na->NewNoteChannel(49);
    ASSERT_NE(channel, nullptr);
    // On this scale the value 1 presses the pedal. It must be down before the note is released, or
    // there would be nothing for it to hold.
    ASSERT_EQ(na->SetController(channel, 64, 1), 0);
    na->PlayNote(channel, 60, 100);
    Render(0.3);
    na->PlayNote(channel, 60, 0);
    na->SetController(channel, kControllerPitchBend, 0);
    // The value 0 lifts the pedal when the controller is 64. The two channel mode controllers act
    // on being received.
    for (int32_t id : c.controllers) ASSERT_EQ(na->SetController(channel, id, 0), 0) << id;
    Render(3.0);  // longer than the ensemble's release
    const double rms = Rms(Render(0.5).left);
    if (c.silent)
      EXPECT_LT(rms, 1e-5);
    else
      EXPECT_GT(rms, 1e-3);
    na->SetController(channel, 64, 0);
    na->SetController(channel, kControllerAllSoundOff, 0);
    // The old synthesizer is destroyed before SetUp builds another, so no held note, pedal or
    // granted channel carries over into the next case.
    na.reset();
    SetUp();  // a fresh synthesizer for the next case
  }
}

TEST_F(FluidNoteAllocatorTest, PanToTheLeftSilencesTheRight) {
  NoteChannel channel = na->NewNoteChannel(1);
  // On the pan scale 256 is the far left, MIDI value 0. The right side is compared with the left
  // and not with zero, so a faint remainder is allowed.
  na->SetController(channel, 10, 256);
  na->PlayNote(channel, 60, 100);
  const Stereo out = Render(0.3);
  EXPECT_GT(Rms(out.left), 0.005);
  EXPECT_LT(Rms(out.right), Rms(out.left) / 20);
}

TEST(FluidNoteAllocatorSoundFont, ANamedSoundFontIsTakenAsItIsAndNoneNamedKeepsTheDefault) {
  const char* before = std::getenv(kVyrqtSoundFontVariable);
  // The value is copied because the pointer from getenv need not survive the changes to the
  // variable below.
  const std::string saved = before ? before : "";
  unsetenv(kVyrqtSoundFontVariable);
  // Whatever the machine offers is the baseline. The test needs only that an empty variable gives
  // the same answer as none.
  const std::string installed = FluidNoteAllocator::FindGMSoundFont();
  setenv(kVyrqtSoundFontVariable, "", 1);
  EXPECT_EQ(FluidNoteAllocator::FindGMSoundFont(), installed) << "empty counts as unset";
  setenv(kVyrqtSoundFontVariable, kTimGM6mb, 1);
  EXPECT_EQ(FluidNoteAllocator::FindGMSoundFont(), kTimGM6mb);
  // A wrong name fails to start instead of playing another SoundFont.
  setenv(kVyrqtSoundFontVariable, "/nonexistent/Missing.sf2", 1);
  EXPECT_EQ(FluidNoteAllocator::FindGMSoundFont(), "/nonexistent/Missing.sf2");
  // The failure below is expected, so FluidSynth's error message about it is kept out of the
  // test's output.
  fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
  EXPECT_EQ(FluidNoteAllocator::Create(FluidNoteAllocator::FindGMSoundFont(), kRate), nullptr);
  // The environment belongs to the whole process, so the variable goes back to its former value,
  // or to being unset, for the tests that follow.
  if (before) setenv(kVyrqtSoundFontVariable, saved.c_str(), 1);
  else unsetenv(kVyrqtSoundFontVariable);
}

}  // namespace

TEST(FluidNoteAllocatorSoundFont, TheDefaultListIsToldWholeWithItsFolderOnce) {
  // The sentence a render without any SoundFont ends with.
  EXPECT_EQ(DefaultSoundFontsText(), "/usr/share/sounds/sf2/default-GM.sf2, FluidR3_GM.sf2 or TimGM6mb.sf2");
}
