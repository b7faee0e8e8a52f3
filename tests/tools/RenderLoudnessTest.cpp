// vyrplay --render brings every song to one loudness: two songs 12 dB apart
// come out within 1 LU of each other and of the target, unless matching is off.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdio>
#include <thread>
#include <string>

#include "loudness/LoudnessMeter.h"
#include "support/PrivateDir.h"
#include "support/RenderComparison.h"
#include "support/SmfBytes.h"
#include "library/LibraryLoudness.h"
#include "session/LoudnessWorker.h"
#include "session/SongLoudness.h"
#include "session/SongOpen.h"
#include "tools/vyrplay/RenderCommand.h"
#include "tools/vyrplay/SongLoudness.h"

namespace {

// A few bars of piano chords, the channel's volume at volume.
smf::Bytes Chords(uint8_t volume) {
  smf::Track t;
  t.Controller(0, 0, 7, volume);
  for (int bar = 0; bar < 8; ++bar) {
    for (uint8_t key : {60, 64, 67}) t.NoteOn(0, 0, uint8_t(key + bar % 3), 100);
    t.NoteOff(96, 0, uint8_t(60 + bar % 3)).NoteOff(0, 0, uint8_t(64 + bar % 3)).NoteOff(0, 0, uint8_t(67 + bar % 3));
  }
  return smf::File(0, 96).Add(t.End()).ToBytes();
}

std::string Write(const std::string& name, const smf::Bytes& bytes) {
  const std::string path = PrivateDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

double RenderedLufs(const std::string& song, const RenderOptions& options) {
  const std::string out = song + ".wav";
  if (RenderSongToFile(out, song.c_str(), options) != 0) return NAN;
  const StereoSound sound = ReadStereo(out);
  LoudnessMeter meter(sound.rate);
  meter.Add(sound.samples.data(), static_cast<int64_t>(sound.Frames()));
  return meter.IntegratedLufs();
}

TEST(RenderLoudness, TwoSongsTwelveDecibelsApartRenderWithinOneLu) {
  if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  // Volume 50 against 100: 12 dB down by FluidSynth's volume curve.
  const std::string loud = Write("loud.mid", Chords(100)), quiet = Write("quiet.mid", Chords(50));
  RenderOptions off;
  off.matchLoudness = false;
  const double loudOwn = RenderedLufs(loud, off), quietOwn = RenderedLufs(quiet, off);
  RecordProperty("own_levels_LU_apart", std::to_string(loudOwn - quietOwn));
  EXPECT_NEAR(loudOwn - quietOwn, 12, 1.5) << "the file's own levels";

  const RenderOptions matched;
  const double loudMatched = RenderedLufs(loud, matched), quietMatched = RenderedLufs(quiet, matched);
  EXPECT_NEAR(loudMatched, quietMatched, 1.0);
  EXPECT_NEAR(loudMatched, kDefaultLoudnessLufs, 1.0);
  // Another target, and the volume on top of the matched level.
  RenderOptions lower;
  lower.loudnessLufs = -23;
  EXPECT_NEAR(RenderedLufs(quiet, lower), -23, 1.0);
  RenderOptions half;
  half.volumePercent = 50;
  EXPECT_NEAR(RenderedLufs(loud, half), kDefaultLoudnessLufs - 6, 1.0);
}

// What a player measures of the songs it plays, on the worker's thread,
// kept in a song library of the test's own by the file's stamp.
TEST(RenderLoudness, PlayedSongsAreMeasuredOnceUntilTheirFileChanges) {
  if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  const std::string loud = Write("played-loud.mid", Chords(100)), quiet = Write("played-quiet.mid", Chords(50));
  LibraryDb::Opened library = LibraryDb::Open(PrivateDir() + "/played-library.db");
  ASSERT_TRUE(library.db) << library.notice;
  LoudnessWorker worker(std::make_unique<LibraryLoudnessStore>(std::move(library.db)));
  const auto waitFor = [&](int finished) {
    for (int i = 0; i < 6000 && worker.Finished() < finished; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(worker.Finished(), finished);
  };
  EXPECT_FALSE(worker.Request(loud));
  EXPECT_FALSE(worker.Request(quiet));
  waitFor(2);
  const double loudLufs = worker.Measured(loud).value_or(NAN), quietLufs = worker.Measured(quiet).value_or(NAN);
  EXPECT_NEAR(loudLufs - quietLufs, 12, 1.5);
  // The analysis agrees with the render vyrplay --render measures.
  const OpenedSong opened = OpenSongToPlay(loud.c_str());
  ASSERT_TRUE(opened.song);
  const double rendered = MeasureSongLoudness(opened.song.get()).lufs;
  RecordProperty("analysis_minus_render_LU", std::to_string(loudLufs - rendered));
  EXPECT_NEAR(loudLufs, rendered, 0.5);

  // Asked again: from the store, nothing measured.
  EXPECT_EQ(worker.Request(loud), loudLufs);
  EXPECT_EQ(worker.Request(quiet), quietLufs);
  EXPECT_EQ(worker.Finished(), 2);
  // The same size, another content: measured again.
  Write("played-loud.mid", Chords(50));
  EXPECT_FALSE(worker.Request(loud));
  waitFor(3);
  EXPECT_NEAR(worker.Measured(loud).value_or(NAN), quietLufs, 0.1);
}

TEST(RenderLoudness, MatchingKeepsEveryNoteOnItsFrame) {
  if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  // A loud chord (the limiter acts on it) at 1 s, after exact silence. Its
  // attack rises over a few frames below one step of a 16-bit file (more of
  // them the lower the gain), so the renders at other gains are laid against
  // the file's own level by the shift that matches their attacks best.
  smf::Track t;
  t.NoteOn(192, 0, 60, 127).NoteOn(0, 0, 64, 127).NoteOn(0, 0, 67, 127).NoteOn(0, 0, 72, 127);
  t.NoteOff(96, 0, 60).NoteOff(0, 0, 64).NoteOff(0, 0, 67).NoteOff(0, 0, 72);
  const std::string song = Write("onsets.mid", smf::File(0, 96).Add(t.End()).ToBytes());
  const auto render = [&](const RenderOptions& options) {
    const std::string out = song + ".wav";
    EXPECT_EQ(RenderSongToFile(out, song.c_str(), options), 0);
    return ReadStereo(out);
  };
  RenderOptions off, loud;
  off.matchLoudness = false;
  loud.loudnessLufs = -6;  // pushes the chord into the limiter
  const StereoSound own = render(off);
  size_t first = 0;
  while (first < own.Frames() && own.samples[2 * first] == 0.0f) ++first;
  // Up to 7 frames late, and up to 9 more below one step.
  EXPECT_GE(first, 48000u);
  EXPECT_LE(first, 48000u + 16);
  // The shift (in frames) of other's attack against own's that matches best.
  const auto shift = [&](const StereoSound& other) {
    int best = 0;
    double bestSum = -1;
    for (int lag = -32; lag <= 32; ++lag) {
      double sum = 0;
      for (size_t i = 47936; i < 48960 && i + lag < other.Frames() && i < own.Frames(); ++i)
        sum += double(own.samples[2 * i]) * other.samples[2 * (i + lag)];
      if (sum > bestSum) bestSum = sum, best = lag;
    }
    return best;
  };
  EXPECT_EQ(shift(render(RenderOptions{})), 0);
  EXPECT_EQ(shift(render(loud)), 0);
}

}  // namespace
