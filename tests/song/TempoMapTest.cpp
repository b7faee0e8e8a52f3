/*
 * Checks the conversions between ticks and nanoseconds, and the tempo map that applies them across
 * tempo changes. Plain conversions are tested on bare numbers first; the later tests build a small
 * MIDI file in memory, load it and make a map from the resulting song. Expected times are whole
 * nanoseconds worked out by hand, so a rounding change of one unit fails.
 */
#include <gtest/gtest.h>

#include <limits>

#include "song/TempoMap.h"
#include "support/SmfBytes.h"

TEST(TempoConversions, TicksToNsAndBack) {
  struct Case {
    int64_t ticks;
    int32_t tempo, division;
    int64_t ns;
  };
  // A negative division is time code: the high byte is minus the frame rate, the low byte the
  // ticks per frame. 0xE250 gives 30 * 80 = 2400 ticks per second; 0xE328 gives 40 ticks at
  // 30000/1001 frames, so 1199 ticks last 1199 * 1001 / 1200000 s.
  for (Case c : {Case{480, 500000, 480, 500'000'000}, Case{1, 500000, 960, 520'833},
                 Case{1, 1000, 1920, 520}, Case{2400, 500000, int16_t(0xE250), 1'000'000'000},
                 Case{1199, 500000, int16_t(0xE328), 1'000'165'833}}) {
    EXPECT_EQ(tempo::TicksToNs(c.ticks, c.tempo, c.division), c.ns) << c.ticks << " " << c.division;
    // Times are rounded down, so the next nanosecond is the one sure to lie inside the tick: 520
    // ns at 1920 ticks per 1 ms is 0.998 ticks, 521 ns is just over 1.
    EXPECT_EQ(tempo::NsToTicks(c.ns + 1, c.tempo, c.division), c.ticks) << c.ticks << " " << c.division;
  }
  EXPECT_EQ(tempo::TicksToNs(std::numeric_limits<int64_t>::max(), 0xFFFFFF, 1),
            std::numeric_limits<int64_t>::max())
      << "saturates";
  // Ticks are clamped to the 32-bit range even though the time is 64-bit.
  EXPECT_EQ(tempo::NsToTicks(std::numeric_limits<int64_t>::max(), 1000, 30000),
            std::numeric_limits<int32_t>::max());
}

TEST(TempoConversions, SetTempoValueReadsOnlyWellFormedEvents) {
  struct Case {
    smf::Bytes data;
    int32_t tempo;
  };
  // The value is three big-endian bytes, 0x07A120 = 500000, and 5 is raised to the minimum of
  // 1000. A wrong length, another meta type or data cut short gives -1.
  for (const Case& c : {Case{{0x51, 3, 0x07, 0xA1, 0x20}, 500000}, Case{{0x51, 3, 0, 0, 5}, 1000},
                        Case{{0x51, 2, 0x07, 0xA1}, -1}, Case{{0x51, 4, 0, 7, 0xA1, 0x20}, -1},
                        Case{{0x58, 3, 1, 2, 3}, -1}, Case{{0x51, 3, 1}, -1}})
    EXPECT_EQ(tempo::SetTempoValue(c.data.data(), int32_t(c.data.size())), c.tempo);
}

TEST(TempoMap, DefaultTempoUntilTheFirstSetTempoFromAnyTrack) {
  // The first Set Tempo comes at tick 960, in the second track; the first
  // track's later one at 1440 follows it.
  const auto loaded = smf::Load(smf::File(1, 480)
                                    .Add(smf::Track().Tempo(1440, 250000).End())
                                    .Add(smf::Track().Tempo(960, 1000000).NoteOn(0, 0, 60, 1).End(960))
                                    .ToBytes());
  const TempoMap map(*loaded.song);
  EXPECT_EQ(loaded.song->GetTempo(), 250000) << "the stored tempo stays the builder's";
  EXPECT_EQ(map.TempoAt(0), 500000);
  EXPECT_EQ(map.TempoAt(959), 500000);
  EXPECT_EQ(map.TempoAt(960), 1000000);
  EXPECT_EQ(map.TempoAt(1440), 250000);
  EXPECT_EQ(map.NsAt(960), 1'000'000'000);
  EXPECT_EQ(map.NsAt(1440), 2'000'000'000);
  // 1 s for 960 ticks at 500000, 1 s for 480 at 1000000, then 0.25 s for 480 at 250000.
  EXPECT_EQ(map.NsAt(1920), 2'250'000'000);
}

TEST(TempoMap, OfSeveralAtOneTickTheLastPlayedCounts) {
  // Same tick in tracks 0 and 1: track 1 plays last and wins; a tempo below
  // 1000 us per quarter note is raised to 1000.
  const auto loaded = smf::Load(smf::File(1, 100)
                                    .Add(smf::Track().Tempo(0, 300000).Tempo(100, 5).End())
                                    .Add(smf::Track().Tempo(0, 600000).End())
                                    .ToBytes());
  const TempoMap map(*loaded.song);
  EXPECT_EQ(map.TempoAt(0), 600000);
  EXPECT_EQ(map.TempoAt(100), 1000);
  EXPECT_EQ(map.NsAt(200), 600'000'000 + 1'000'000);
}

TEST(TempoMap, TimeCodeIgnoresTempoAndAnUnusableDivisionHasNoTime) {
  // 0xE728 is 25 frames of 40 ticks, 1000 ticks per second whatever the tempo.
  const auto timeCode = smf::Load(smf::File(0, 0xE728).Add(smf::Track().Tempo(0, 100000).End(1000)).ToBytes());
  EXPECT_EQ(TempoMap(*timeCode.song).NsAt(1000), 1'000'000'000);
  const auto zero = smf::Load(smf::File(0, 0).Add(smf::Track().End(1000)).ToBytes());
  EXPECT_EQ(TempoMap(*zero.song).NsAt(1000), 0);
}

TEST(TempoMap, TickAtInvertsNsAtRoundingDown) {
  const auto loaded = smf::Load(smf::File(1, 480)
                                    .Add(smf::Track().Tempo(1440, 250000).End())
                                    .Add(smf::Track().Tempo(960, 1000000).NoteOn(0, 0, 60, 1).End(960))
                                    .ToBytes());
  const TempoMap map(*loaded.song);
  // Tick 1 falls at 1041666.67 ns, so the ticks tried here include ones whose time is not whole,
  // on both sides of each tempo change.
  for (int32_t tick : {0, 1, 479, 959, 960, 961, 1439, 1440, 1441, 5000}) EXPECT_EQ(map.TickAt(map.NsAt(tick)), tick);
  EXPECT_EQ(map.TickAt(1'500'000'000), 1200) << "half a second into the slow part";
  EXPECT_EQ(map.TickAt(map.NsAt(1200) - 1), 1199);
  EXPECT_EQ(map.TickAt(-5), 0);
  const auto timeCode = smf::Load(smf::File(0, 0xE728).Add(smf::Track().End(1000)).ToBytes());
  EXPECT_EQ(TempoMap(*timeCode.song).TickAt(1'000'000'000), 1000);
  const auto zero = smf::Load(smf::File(0, 0).Add(smf::Track().End(1000)).ToBytes());
  EXPECT_EQ(TempoMap(*zero.song).TickAt(1'000'000'000), 0);
}
