// The clock beside the slider: real time of a date through the tempo map.
#include <gtest/gtest.h>

#include "app/SongTimes.h"
#include "tests/support/SmfBytes.h"

namespace {
std::unique_ptr<IndSong> Song(const smf::Bytes& bytes) { return smf::Load(bytes).song; }
}  // namespace

TEST(SongTimes, DatesFollowEveryTempoChangeOfEveryTrack) {
  // 96 ticks a quarter: 0.5 s a quarter to tick 192, then 1 s a quarter
  // (set in another track), then 0.25 s from tick 384.
  auto song = Song(smf::File(1, 96)
                       .Add(smf::Track().Tempo(384, 250000).End())
                       .Add(smf::Track().Tempo(192, 1000000).NoteOn(0, 0, 60, 90).NoteOff(960, 0, 60).End())
                       .ToBytes());
  const SongTimes times(song.get());
  struct Case {
    int32_t date;
    int64_t ms;
  };
  const Case cases[] = {{0, 0}, {96, 500}, {192, 1000}, {288, 2000}, {384, 3000}, {480, 3250}, {-5, 0}};
  for (const Case& c : cases) EXPECT_EQ(times.MsAt(c.date), c.ms) << c.date;
}

TEST(SongTimes, TimeCodeDivisionsRunAtTheirFrameRate) {
  // 25 frames a second, 40 ticks a frame: 1000 ticks a second.
  auto song = Song(smf::File(0, 0xE728).Add(smf::Track().Tempo(0, 2000000).NoteOn(0, 0, 60, 90).End()).ToBytes());
  EXPECT_EQ(SongTimes(song.get()).MsAt(2500), 2500);
  EXPECT_EQ(SongTimes(nullptr).MsAt(2500), 0);
}

TEST(SongTimes, MinutesAndSeconds) {
  EXPECT_EQ(MinutesSeconds(0), "0:00");
  EXPECT_EQ(MinutesSeconds(59999), "0:59");
  EXPECT_EQ(MinutesSeconds(61000), "1:01");
  EXPECT_EQ(MinutesSeconds(3725000), "62:05");
}
