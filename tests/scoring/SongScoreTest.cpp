// Scoring against a song built here: voices synthesized at the melody's
// pitches and times (in tune, a semitone or two off, an octave away, silent,
// random, late), tracked by aubio and scored per line and for the song.
#include "scoring/SongScore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "midi/smfwrite/Lcg.h"
#include "support/SineVoice.h"
#include "support/SmfBytes.h"

namespace {

constexpr uint32_t kQuarter = 96;  // ticks
constexpr int kNotes = 96;
constexpr int kLineNotes = 8;
constexpr int kRate = 44100;

// A tune of quarter notes, each sung to a syllable, eight to a line, with a
// change of tempo halfway so that times come from the tempo map; a bass on
// another channel that the melody finder must pass over.
smf::Bytes Song() {
  static const uint8_t kScale[] = {60, 62, 64, 65, 67, 69, 71, 72};
  smf::Track tempo;
  tempo.Tempo(0, 500000).Tempo(kQuarter * kNotes / 2, 400000).End();
  smf::Track tune, bass, words;
  tune.Text(0, 3, "Melody").Program(0, 0, 73);
  bass.Program(0, 1, 33);
  words.Text(0, 3, "Words");
  uint32_t gap = kQuarter;
  for (int i = 0; i < kNotes; ++i) {
    const uint8_t key = kScale[(i * 5) % 8];
    tune.NoteOn(gap, 0, key, 90).NoteOff(kQuarter * 4 / 5, 0, key);
    gap = kQuarter - kQuarter * 4 / 5;
    words.Lyric(i == 0 ? kQuarter : kQuarter, (i + 1) % kLineNotes == 0 ? "la\r" : "la ");
    if (i % 2 == 0) bass.NoteOn(i == 0 ? kQuarter : 0, 1, 36, 80).NoteOff(kQuarter * 2, 1, 36);
  }
  smf::File file(1, kQuarter);
  file.Add(tempo).Add(tune.End()).Add(bass.End()).Add(words.End());
  return file.ToBytes();
}

struct Fixture {
  SongLoadResult loaded = smf::Load(Song());
  SungWords words = SungWordsOf(*loaded.song);
  std::vector<MelodyNote> melody = ChannelNotes(*loaded.song, FindMelody(*loaded.song, words).value().channel);
};

const Fixture& Tune() {
  static const Fixture fixture;
  return fixture;
}

SongScore Score(const std::vector<float>& voice, const ScoreOptions& options = {}) {
  return ScoreVoice(Tune().words, Tune().melody, TrackVoice(voice, kRate), options);
}

std::vector<float> Following(double semitones, int64_t lateNs = 0) {
  return SineVoice(FollowMelody(Tune().melody, semitones, lateNs), MelodySeconds(Tune().melody) + 0.2, kRate);
}

}  // namespace

TEST(SongScore, PitchCreditIsFullWithinASemitoneFoldedByOctavesAndNoneBeyond120Cents) {
  struct Case {
    double pitch;
    int key;
    double credit;
  } cases[] = {{60, 60, 1},    {61, 60, 1},    {59, 60, 1},   {72, 60, 1},   {48.5, 60, 1},  {61.1, 60, 0.5},
               {58.9, 60, 0.5}, {61.2, 60, 0},  {62, 60, 0},   {66, 60, 0},   {71, 60, 1},    {84, 61, 1},
               {47, 60, 1},    {70.8, 60, 0}};
  for (const Case& c : cases) EXPECT_NEAR(PitchCredit(c.pitch, c.key), c.credit, 1e-9) << c.pitch << " vs " << c.key;
}

TEST(SongScore, TheSongHasOneLinePerKaraokeLineAndTheMelodyOnItsChannel) {
  ASSERT_EQ(Tune().melody.size(), static_cast<std::size_t>(kNotes));
  const SongScore silent = Score(std::vector<float>(kRate * 5, 0.0f));
  ASSERT_EQ(silent.lines.size(), static_cast<std::size_t>(kNotes / kLineNotes));
  EXPECT_EQ(silent.lines[0].text, "la la la la la la la la");
}

// The voices of the task's list, each scored for the song and for every line.
TEST(SongScore, GeneratedVoicesScoreAsTheToleranceSays) {
  struct Case {
    const char* name;
    double semitones;
    int low, high;  // the song's score and every line's within these
  } cases[] = {
      {"in tune", 0, 90, 100},          {"a semitone sharp", 1, 90, 100}, {"a semitone flat", -1, 90, 100},
      {"two semitones sharp", 2, 0, 10}, {"a tritone off", 6, 0, 0},       {"an octave up", 12, 90, 100},
      {"an octave down", -12, 90, 100},
  };
  for (const Case& c : cases) {
    const SongScore score = Score(Following(c.semitones));
    std::printf("%-20s score %d/100\n", c.name, score.score);
    EXPECT_GE(score.score, c.low) << c.name;
    EXPECT_LE(score.score, c.high) << c.name;
    for (std::size_t i = 0; i < score.lines.size(); ++i) {
      ASSERT_TRUE(score.lines[i].score) << c.name << " line " << i + 1;
      EXPECT_GE(*score.lines[i].score, c.low) << c.name << " line " << i + 1;
      EXPECT_LE(*score.lines[i].score, c.high) << c.name << " line " << i + 1;
    }
  }
}

TEST(SongScore, SilenceScoresNothing) {
  const SongScore score = Score(std::vector<float>(static_cast<std::size_t>(MelodySeconds(Tune().melody) * kRate)));
  EXPECT_EQ(score.score, 0);
  for (const LineScore& line : score.lines) EXPECT_EQ(line.score, 0);
}

// A voice that sings two lines of twelve well and keeps silent for the rest:
// silence beyond half the melody's time counts as missed, so the song scores
// two lines of the six that count.
TEST(SongScore, AVoiceSilentForMostOfTheSongScoresOnlyTheLinesItSang) {
  const std::vector<MelodyNote>& melody = Tune().melody;
  const int64_t thirdLine = melody[2 * kLineNotes].ns;
  const SongScore score = Score(SineVoice(
      [&](int64_t ns) { return ns < thirdLine ? FollowMelody(melody)(ns) : 0.0; }, MelodySeconds(melody), kRate));
  EXPECT_GE(*score.lines[0].score, 90);
  EXPECT_GE(*score.lines[1].score, 90);
  EXPECT_EQ(*score.lines[2].score, 0);
  EXPECT_NEAR(score.score, 100 * 2 / 6, 3);
}

TEST(SongScore, ARandomPitchEvery100MsScoresLittle) {
  smf::Lcg random(35);
  std::vector<double> pitches(static_cast<std::size_t>(MelodySeconds(Tune().melody) * 10) + 1);
  for (double& p : pitches) p = 48 + random.Next(2400) / 100.0;  // two octaves, any cent
  const SongScore score = Score(SineVoice([&](int64_t ns) { return pitches[static_cast<std::size_t>(ns / 100'000'000)]; },
                                          MelodySeconds(Tune().melody), kRate));
  std::printf("random pitches       score %d/100\n", score.score);
  EXPECT_LE(score.score, 20);
}

TEST(SongScore, TheLatencyTakenBackScoresALateVoiceAsOnTime) {
  const int onTime = Score(Following(0)).score;
  const std::vector<float> late = Following(0, 150'000'000);
  const int lateTakenBack = Score(late, {.key = 0, .latencyMs = 150}).score;
  const int lateAsIs = Score(late).score;
  std::printf("on time %d, 150 ms late %d, taken back %d\n", onTime, lateAsIs, lateTakenBack);
  EXPECT_NEAR(lateTakenBack, onTime, 1);
  EXPECT_LT(lateAsIs, onTime - 10);
}

TEST(SongScore, TheKeyMovesTheNotesTheVoiceIsComparedWith) {
  const std::vector<float> up3 = Following(3);
  EXPECT_GE(Score(up3, {.key = 3}).score, 90);
  EXPECT_LE(Score(up3).score, 10);
  EXPECT_LE(Score(Following(0), {.key = 3}).score, 10);
}

// Read while the voice comes in, as a live capture reads it: the lines not
// reached yet have no score and do not weigh on the song's.
TEST(SongScore, TheKeeperScoresTheSongSoFar) {
  const std::vector<MelodyNote>& melody = Tune().melody;
  const int64_t thirdLine = melody[2 * kLineNotes].ns;
  ScoreKeeper keeper(Tune().words, melody);
  for (const VoiceFrame& frame : TrackVoice(Following(0), kRate)) {
    if (frame.ns >= thirdLine - kMelodyWindowNs) break;
    keeper.Add(frame);
  }
  const SongScore soFar = keeper.Result();
  EXPECT_GE(soFar.lines[0].score.value_or(0), 90);
  EXPECT_GE(soFar.lines[1].score.value_or(0), 90);
  EXPECT_FALSE(soFar.lines[2].score);
  EXPECT_GE(soFar.score, 90);
  keeper.Finish();
  EXPECT_EQ(keeper.Result().lines[2].score, 0);
  EXPECT_LE(keeper.Result().score, 40);
}

// After a move of the song the keeper counts the moments skipped as nothing
// and a part sung again in place of the take before.
TEST(SongScore, AfterAMoveTheSkippedPartIsNotCountedAndAPartSungAgainReplacesTheFirstTake) {
  const std::vector<MelodyNote>& melody = Tune().melody;
  const auto lineStartNs = [&](int line) { return melody[static_cast<size_t>(line * kLineNotes)].ns - kMelodyWindowNs; };
  const std::vector<VoiceFrame> inTune = TrackVoice(Following(0), kRate);
  const std::vector<VoiceFrame> offKey = TrackVoice(Following(3), kRate);
  const auto sing = [](ScoreKeeper& keeper, const std::vector<VoiceFrame>& voice, int64_t from, int64_t to) {
    bool first = true;
    for (const VoiceFrame& frame : voice) {
      if (frame.ns < from || frame.ns >= to) continue;
      if (first)
        keeper.AddAfterMove(frame);
      else
        keeper.Add(frame);
      first = false;
    }
  };

  ScoreKeeper skipping(Tune().words, melody);
  sing(skipping, inTune, 0, lineStartNs(2));
  sing(skipping, inTune, lineStartNs(4), lineStartNs(6));  // lines 2 and 3 skipped
  SongScore skipped = skipping.Result();
  EXPECT_GE(skipped.lines[1].score.value_or(0), 90);
  EXPECT_FALSE(skipped.lines[2].score) << "not sung, not counted";
  EXPECT_FALSE(skipped.lines[3].score);
  EXPECT_GE(skipped.lines[4].score.value_or(0), 90);
  EXPECT_GE(skipped.score, 90);

  ScoreKeeper again(Tune().words, melody);
  sing(again, offKey, 0, lineStartNs(2));
  EXPECT_LE(again.Result().lines[0].score.value_or(100), 20) << "a minor third off";
  sing(again, inTune, 0, lineStartNs(2));  // back to the start, sung well
  const SongScore retaken = again.Result();
  EXPECT_GE(retaken.lines[0].score.value_or(0), 90);
  EXPECT_GE(retaken.lines[1].score.value_or(0), 90);
  EXPECT_GE(retaken.score, 90) << "the first take no longer counts";
}
