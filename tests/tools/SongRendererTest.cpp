// Songs rendered through the real engine on its virtual clock into the
// plug-in's synthesizer, rendered offline: notes start at the frame of their
// time, silence has the length of the song, the same song renders the same.
#include "tools/vyrplay/SongRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "song/TempoMap.h"
#include "support/SmfBytes.h"
#include "support/TestSoundFont.h"

namespace {

constexpr uint16_t kDivision = 480;
constexpr uint32_t kTempo = 500000;  // 1041.67 us a tick, 50 frames at 48000 Hz
constexpr float kSoundThreshold = 1e-5f;

class MemorySink : public FrameSink {
 public:
  bool Write(const float* interleaved, int64_t frames) override {
    samples.insert(samples.end(), interleaved, interleaved + 2 * frames);
    return true;
  }
  /// The first frame with a sample above the threshold; -1 when all is silent.
  int64_t Onset() const {
    for (size_t i = 0; i < samples.size(); ++i)
      if (std::fabs(samples[i]) > kSoundThreshold) return static_cast<int64_t>(i / 2);
    return -1;
  }
  std::vector<float> samples;  // interleaved
};

struct Rendered {
  MemorySink sink;
  int64_t endFrame = 0;    // the frame of the song's end
  int64_t frames = 0;      // all frames written
  int64_t frameAtTick = 0;  // the frame of the tick asked for
  bool cut = false;
  bool endSilenceLeftOut = false;
};

// A song through the engine into the offline synthesizer, as vyrplay renders it
// (with limit, through the limiter as the program does).
std::unique_ptr<Rendered> Render(const smf::Bytes& file, int32_t tick = 0, const PlaybackControls& controls = {},
                                 bool limit = false, int64_t maxAudioUs = SongRenderer::kMaxAudioUs) {
  auto out = std::make_unique<Rendered>();
  SongLoadResult loaded = smf::Load(file);
  EXPECT_EQ(loaded.readResult, 0);
  const std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                           VyrOfflineSynth_Destroy);
  EXPECT_NE(synth, nullptr);
  if (!synth) return out;
  SongRenderer renderer(synth.get(), out->sink, {}, limit, maxAudioUs);
  const int64_t endUs = PlayOnVirtualClock(loaded.song.get(), renderer, controls);
  renderer.Finish(endUs);
  out->endFrame = renderer.FrameAt(endUs);
  out->frames = renderer.Frames();
  out->cut = renderer.Cut();
  out->endSilenceLeftOut = renderer.EndSilenceLeftOut();
  EXPECT_EQ(static_cast<int64_t>(out->sink.samples.size()), 2 * out->frames);
  out->frameAtTick = renderer.FrameAt(TempoMap(*loaded.song).NsAt(tick) / 1000);
  return out;
}

// One loud note on channel 0 at tick, a quarter note long.
smf::Bytes OneNoteAt(uint32_t tick) {
  return smf::File(1, kDivision)
      .Add(smf::Track().Tempo(0, kTempo).End())
      .Add(smf::Track().Program(0, 0, 0).NoteOn(tick, 0, 60, 127).NoteOff(kDivision, 0, 60).End())
      .ToBytes();
}

constexpr uint32_t kSecond = 2 * kDivision;  // ticks at 120 bpm

// Notes at the given ticks, each half a second long; the song ends endTicks
// after the last one has ended.
smf::Bytes NotesAt(const std::vector<uint32_t>& ticks, uint32_t endTicks) {
  smf::Track notes;
  notes.Program(0, 0, 0);
  uint32_t tick = 0;
  for (uint32_t at : ticks) {
    notes.NoteOn(at - tick, 0, 60, 127).NoteOff(kDivision, 0, 60);
    tick = at + kDivision;
  }
  notes.End(endTicks);
  return smf::File(1, kDivision).Add(smf::Track().Tempo(0, kTempo).End()).Add(notes).ToBytes();
}

class SongRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  }
};

}  // namespace

TEST_F(SongRendererTest, ANoteStartsAtTheFrameOfItsTick) {
  // The onset of the same note at tick 0 is what the sound itself takes to rise.
  const std::unique_ptr<Rendered> first = Render(OneNoteAt(0));
  const int64_t rise = first->sink.Onset();
  ASSERT_GE(rise, 0) << "the note at tick 0 was silent";
  ASSERT_LT(rise, 64);
  // Ticks whose frames fall at every place of FluidSynth's 64-frame blocks.
  for (uint32_t tick : {1u, 7u, 480u, 481u, 997u, 1283u}) {
    SCOPED_TRACE(tick);
    const std::unique_ptr<Rendered> r = Render(OneNoteAt(tick), static_cast<int32_t>(tick));
    const int64_t late = r->sink.Onset() - rise - r->frameAtTick;
    EXPECT_GE(late, -1);
    EXPECT_LE(late, kVyrOfflineLateFrames + 1);
    RecordProperty("late_frames_" + std::to_string(tick), static_cast<int>(late));
  }
}

TEST_F(SongRendererTest, ASilentSongIsSilenceAsLongAsTheSong) {
  // Two bars of nothing but a tempo change halfway: 1 s at 120, then 2 s at 60 bpm.
  const smf::Bytes file = smf::File(1, kDivision)
                              .Add(smf::Track().Tempo(0, kTempo).Tempo(2 * kDivision, 2 * kTempo).End(2 * kDivision))
                              .Add(smf::Track().Program(0, 0, 0).End(4 * kDivision))
                              .ToBytes();
  const std::unique_ptr<Rendered> r = Render(file);
  EXPECT_EQ(r->endFrame, 3 * 48000);
  EXPECT_EQ(r->frames, r->endFrame) << "a tail after silence";
  EXPECT_EQ(r->sink.Onset(), -1) << "something sounded";
}

TEST_F(SongRendererTest, TheSameSongRendersTheSameSamplesAndSoundsOnAfterItsEnd) {
  const smf::Bytes file = OneNoteAt(240);
  const std::unique_ptr<Rendered> a = Render(file);
  const std::unique_ptr<Rendered> b = Render(file);
  ASSERT_GT(a->sink.samples.size(), 0u);
  EXPECT_EQ(a->sink.samples, b->sink.samples);
  // The note ends with the song; its release and the reverb are kept.
  EXPECT_GT(a->frames, a->endFrame);
}

// What a render at a volume and through the limiter gives, against the same
// song at full volume, unlimited.
// Over the first frames only, where given.
double Rms(const std::vector<float>& s, size_t frames = SIZE_MAX) {
  const size_t n = std::min(s.size(), 2 * std::min(frames, s.size()));
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
  return n == 0 ? 0 : std::sqrt(sum / n);
}

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float x : s) peak = std::max(peak, std::fabs(x));
  return peak;
}

// A chord of every note from 36 to 96 at full velocity on four channels: far
// louder than full scale at full volume.
smf::Bytes Cluster() {
  smf::Track t;
  t.Program(0, 0, 0).Program(0, 1, 48).Program(0, 2, 19).Program(0, 3, 61);
  for (uint8_t ch = 0; ch < 4; ++ch)
    for (uint8_t key = 36; key <= 96; key += 2) t.NoteOn(0, ch, key, 127);
  t.NoteOff(960, 0, 36);
  return smf::File(1, kDivision).Add(smf::Track().Tempo(0, kTempo).End()).Add(t.End()).ToBytes();
}

TEST_F(SongRendererTest, TheVolumeScalesTheRenderAndTheLimiterHoldsItUnderTheCeiling) {
  const std::unique_ptr<Rendered> full = Render(OneNoteAt(0));
  PlaybackControls half;
  half.volumePercent = 50;
  const std::unique_ptr<Rendered> halved = Render(OneNoteAt(0), 0, half);
  // Compared over the same frames: the quieter tail falls silent sooner.
  const size_t frames = static_cast<size_t>(std::min(full->frames, halved->frames));
  ASSERT_GT(Rms(full->sink.samples, frames), 0);
  EXPECT_NEAR(20 * std::log10(Rms(halved->sink.samples, frames) / Rms(full->sink.samples, frames)), -6.02, 0.05);

  // A note well under the ceiling goes through the limiter untouched, and as
  // early: its delay is taken back. (Its last look-ahead's worth of frames
  // stand for the silent tenth that ended the tail, not for the one before it.)
  const std::unique_ptr<Rendered> limitedNote = Render(OneNoteAt(1283), 1283, {}, true);
  const std::unique_ptr<Rendered> note = Render(OneNoteAt(1283), 1283);
  ASSERT_LT(Peak(note->sink.samples), kOutputCeiling);
  ASSERT_EQ(limitedNote->frames, note->frames);
  const size_t compared = 2 * static_cast<size_t>(note->frames - SongRenderer::kLookAheadFrames);
  const auto [a, b] = std::mismatch(limitedNote->sink.samples.begin(), limitedNote->sink.samples.begin() + compared,
                                    note->sink.samples.begin());
  EXPECT_EQ(a - limitedNote->sink.samples.begin(), compared) << "the limited render differs";

  // The cluster goes far over full scale unlimited; limited, never over the ceiling.
  EXPECT_GT(Peak(Render(Cluster())->sink.samples), 1.0f);
  const std::unique_ptr<Rendered> limited = Render(Cluster(), 0, {}, true);
  EXPECT_LE(Peak(limited->sink.samples), kOutputCeiling);
  EXPECT_GT(Peak(limited->sink.samples), 0.9f * kOutputCeiling);
  EXPECT_EQ(limited->frames * 2, static_cast<int64_t>(limited->sink.samples.size()));
}

TEST_F(SongRendererTest, ALongSilenceInsideTheSongIsKeptAndTheNextNoteComesOnTime) {
  // 14 s between the notes, longer than a silence at the end may be; the
  // second note's frame falls inside one of FluidSynth's blocks.
  const uint32_t second = 15 * kSecond + 7;
  const std::unique_ptr<Rendered> r = Render(NotesAt({0, second}, kSecond), static_cast<int32_t>(second));
  ASSERT_FALSE(r->endSilenceLeftOut);
  EXPECT_FALSE(r->cut);
  EXPECT_GE(r->frames, r->endFrame);
  // The second note rises as the first did, shifted by its time (measured
  // where both are clearly sounding, above what is left of the first; at full
  // volume, -40 dBFS is past the first frames of the attack, where the two
  // can differ by a few frames).
  const std::vector<float>& s = r->sink.samples;
  auto onsetFrom = [&s](int64_t frame) {
    for (size_t i = 2 * static_cast<size_t>(frame); i < s.size(); ++i)
      if (std::fabs(s[i]) > 1e-2f) return static_cast<int64_t>(i / 2);
    return int64_t{-1};
  };
  const int64_t rise = onsetFrom(0);
  ASSERT_GE(rise, 0);
  const int64_t late = onsetFrom(r->frameAtTick - 48000) - rise - r->frameAtTick;
  EXPECT_GE(late, -1);
  EXPECT_LE(late, kVyrOfflineLateFrames + 1);
}

TEST_F(SongRendererTest, ASongThatEndsInALongSilenceEndsWithItsLastSound) {
  // A damaged file's end: years after its one note (a tick is 16.7 s).
  const smf::Bytes file = smf::File(0, 1)
                              .Add(smf::Track()
                                       .Tempo(0, 0xFFFFFF)
                                       .NoteOn(0, 0, 60, 100)
                                       .NoteOff(0, 0, 60)
                                       .End(0x0FFFFFFF))
                              .ToBytes();
  const std::unique_ptr<Rendered> r = Render(file);
  EXPECT_TRUE(r->endSilenceLeftOut);
  EXPECT_FALSE(r->cut);
  EXPECT_GT(r->sink.Onset(), -1);
  EXPECT_LT(r->frames, 10 * 48000) << "the silence was written";
  // Silence as long as a silent end may be is kept, as it was.
  const std::unique_ptr<Rendered> kept = Render(NotesAt({0}, 9 * kSecond));
  EXPECT_FALSE(kept->endSilenceLeftOut);
  EXPECT_GE(kept->frames, kept->endFrame);
}

TEST_F(SongRendererTest, NothingIsWrittenBeyondTheLimit) {
  // A note at 0 and one at 5 s, rendered with a limit of 2 s.
  const std::unique_ptr<Rendered> r = Render(NotesAt({0, 5 * kSecond}, kSecond), 0, {}, false, 2'000'000);
  EXPECT_TRUE(r->cut);
  EXPECT_EQ(r->frames, 2 * 48000);
  const std::unique_ptr<Rendered> within = Render(NotesAt({0}, 0), 0, {}, false, 12'000'000);
  EXPECT_FALSE(within->cut);
}
