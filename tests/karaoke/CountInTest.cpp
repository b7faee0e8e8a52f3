// Where count-ins go and how far along one is: a table of small songs (their
// words as lyric events, their tempo and time signature), the beats checked
// against times worked out by hand.
#include "karaoke/CountIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SmfBytes.h"

namespace {

// Ticks per quarter note, given to the file as its division. At 120 bpm a quarter lasts 500 ms, so
// tick 8 * kQuarter is 4000 ms.
constexpr uint32_t kQuarter = 480;
// Nanoseconds in a millisecond: the count-ins are in nanoseconds, the tables here in milliseconds.
constexpr int64_t kMs = 1'000'000;

struct Word {
  // Counted from the start of the song. Words must be in rising order, since SongOf subtracts
  // neighbours as unsigned numbers and a step back would wrap to a huge delta.
  uint32_t tick;
  const char* text;
};

struct Tempo {
  uint32_t tick;
  // 1'000'000 is 60 bpm, a quarter note a second.
  uint32_t usPerQuarter;
};

struct Case {
  const char* what;
  std::vector<Word> words;
  std::vector<Tempo> tempos;           // 120 bpm before the first
  uint8_t noteValuePower = 2;          // the time signature's, at tick 0: 2 for 4/4
  std::vector<std::vector<int64_t>> beatsMs;  // each count-in's beats, in song time
  // Runs parallel to beatsMs and needs as many entries, because the test reads both with one
  // index.
  std::vector<int64_t> firstMs;               // the syllable each ends on
};

// Builds a format-1 file of three tracks: tempo and time signature, one long note, and the words.
// The tables hold absolute ticks while the tracks take the distance from the event before, hence
// the running tick.
smf::Bytes SongOf(const Case& c) {
  smf::Track conductor;
  conductor.TimeSig(0, 4, c.noteValuePower);
  uint32_t at = 0;
  for (const Tempo& t : c.tempos) {
    conductor.Tempo(t.tick - at, t.usPerQuarter);
    at = t.tick;
  }
  smf::Track words;
  // Deltas start again from zero in each track.
  at = 0;
  for (const Word& w : c.words) {
    words.Lyric(w.tick - at, w.text);
    at = w.tick;
  }
  // Words the player finds as lyric events: a line more, a quarter note a syllable.
  for (int i = 0; i < 8; ++i, at += kQuarter) words.Lyric(kQuarter, i == 0 ? "\rla " : "la ");
  // After the filler syllables the running tick is at the last of them; the note sounds four
  // quarters longer. The fillers follow the last word a quarter apart, so they open no new break
  // and add no count-in.
  return smf::File(1, kQuarter)
      .Add(conductor.End())
      .Add(smf::Track().NoteOn(0, 0, 60, 90).NoteOff(at + 4 * kQuarter, 0, 60).End())
      .Add(words.End(4 * kQuarter))
      .ToBytes();
}

// Up to three beats lead to a syllable, none earlier than halfway through the silence before it.
// In 2/2 a beat lasts 1000 ms and the syllable is at 4000: 3000 and 2000 stay, 1000 is before the
// halfway point. For the break, "two" at 4500 ms and "three" at 12500 are exactly 8000 apart,
// which counts; one tick less does not.
const Case kCases[] = {
    {"the first line: the three beats before it", {{8 * kQuarter, "one "}, {9 * kQuarter, "two\r"}}, {}, 2,
     {{2500, 3000, 3500}}, {4000}},
    {"a break of 8 s: counted in again",
     {{8 * kQuarter, "one "}, {9 * kQuarter, "two\r"}, {25 * kQuarter, "three "}, {26 * kQuarter, "four"}}, {}, 2,
     {{2500, 3000, 3500}, {11000, 11500, 12000}}, {4000, 12500}},
    {"a break just under 8 s: none",
     {{8 * kQuarter, "one "}, {9 * kQuarter, "two\r"}, {25 * kQuarter - 1, "three "}, {26 * kQuarter, "four"}}, {}, 2,
     {{2500, 3000, 3500}}, {4000}},
    {"6/8: the beats are eighth notes", {{8 * kQuarter, "one "}, {9 * kQuarter, "two"}}, {}, 3,
     {{3250, 3500, 3750}}, {4000}},
    {"2/2: half notes, at most the second half of the silence",
     {{8 * kQuarter, "one "}, {9 * kQuarter, "two"}}, {}, 1, {{2000, 3000}}, {4000}},
    {"a slower tempo from the second beat before the line: each beat at its own tempo",
     {{8 * kQuarter, "one "}, {9 * kQuarter, "two"}}, {{6 * kQuarter, 1'000'000}}, 2,
     {{2500, 3000, 4000}}, {5000}},
    {"a line 1 s into the song: only the beat in the second half of the silence",
     {{2 * kQuarter, "one "}, {3 * kQuarter, "two"}}, {}, 2, {{500}}, {1000}},
    {"a line at the very start: none", {{0, "one "}, {kQuarter, "two"}}, {}, 2, {}, {}},
    {"a blank syllable does not end the break", {{8 * kQuarter, "one\r"}, {17 * kQuarter, " "}, {25 * kQuarter, "three"}},
     {}, 2, {{2500, 3000, 3500}, {11000, 11500, 12000}}, {4000, 12500}},
};

}  // namespace

TEST(CountIns, GoBeforeTheFirstLineAndAfterEachBreakOf8Seconds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const SongLoadResult loaded = smf::Load(SongOf(c));
    ASSERT_TRUE(loaded.song);
    const CountIns ins = CountIns::Of(*loaded.song, SungWordsOf(*loaded.song));
    // Stops the test here on a different number of count-ins, as the loop below indexes both
    // lists.
    ASSERT_EQ(ins.All().size(), c.beatsMs.size());
    for (size_t i = 0; i < c.beatsMs.size(); ++i) {
      std::vector<int64_t> beats;
      // Beats are cut to whole milliseconds before comparing, whereas the syllable's time below
      // must match to the nanosecond.
      for (const int64_t ns : ins.All()[i].beatNs) beats.push_back(ns / kMs);
      EXPECT_EQ(beats, c.beatsMs[i]) << "count-in " << i;
      EXPECT_EQ(ins.All()[i].firstNs, c.firstMs[i] * kMs) << "count-in " << i;
    }
  }
}

// Relies on the second entry of kCases, with count-ins from 2500 to 4000 ms and from 11000 to
// 12500; moving entries in that table changes the song tested here.
TEST(CountIns, CountTheBeatsDownToTheFirstSyllable) {
  const SongLoadResult loaded = smf::Load(SongOf(kCases[1]));
  ASSERT_TRUE(loaded.song);
  const CountIns ins = CountIns::Of(*loaded.song, SungWordsOf(*loaded.song));
  struct Instant {
    int64_t ns;
    int beatsLeft;  // 0: no count-in
    // The next instant at which the display would differ, or -1 when no count-in is left.
    int64_t nextChangeMs;
  };
  // The rows sit on both sides of the edges: a beat counts from its own instant, so 2500 ms less 1
  // ns shows nothing and 2500 ms shows 3.
  const Instant instants[] = {
      {0, 0, 2500},
      {2500 * kMs - 1, 0, 2500},
      {2500 * kMs, 3, 3000},
      {2999 * kMs, 3, 3000},
      {3000 * kMs, 2, 3500},
      {3500 * kMs, 1, 4000},
      {4000 * kMs - 1, 1, 4000},
      {4000 * kMs, 0, 11000},  // the syllable's instant: over
      {8000 * kMs, 0, 11000},
      {11000 * kMs, 3, 11500},
      {12500 * kMs - 1, 1, 12500},
      {12500 * kMs, 0, -1},
  };
  for (const Instant& at : instants) {
    SCOPED_TRACE(at.ns);
    const std::optional<CountInNow> now = ins.At(at.ns);
    EXPECT_EQ(now ? now->beatsLeft : 0, at.beatsLeft);
    // The next change is later than the instant asked about: at 3000 ms, itself a change, the
    // answer is 3500.
    const std::optional<int64_t> next = ins.NextChangeNs(at.ns);
    EXPECT_EQ(next ? *next / kMs : -1, at.nextChangeMs);
  }
}

// The song has a note but no lyric events; the queries must then give empty results too, not just
// the list.
TEST(CountIns, NoneForASongWithoutWords) {
  const SongLoadResult loaded =
      smf::Load(smf::File(1, kQuarter).Add(smf::Track().NoteOn(0, 0, 60, 90).NoteOff(kQuarter, 0, 60).End()).ToBytes());
  ASSERT_TRUE(loaded.song);
  const CountIns ins = CountIns::Of(*loaded.song, SungWordsOf(*loaded.song));
  EXPECT_TRUE(ins.All().empty());
  EXPECT_FALSE(ins.At(0).has_value());
  EXPECT_FALSE(ins.NextChangeNs(0).has_value());
}
