// The clock beside the slider, as text; the times themselves are the tempo map's.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/mainwindow/ClockText.h"

TEST(ClockText, MinutesAndSeconds) {
  EXPECT_EQ(MinutesSeconds(0), "0:00");
  EXPECT_EQ(MinutesSeconds(59999), "0:59");
  EXPECT_EQ(MinutesSeconds(61000), "1:01");
  EXPECT_EQ(MinutesSeconds(3599999), "59:59");
  EXPECT_EQ(MinutesSeconds(3725000), "1:02:05");
  // 4.5 x 10^15 us: a 44-byte file of 142 years (tempo FFFFFF, division 1, one long delta).
  EXPECT_EQ(MinutesSeconds(4'503'599'358'000'000 / 1000), "1250999:49:18");
  EXPECT_EQ(MinutesSeconds(-5), "0:00");
}

// One rule for every length shown, the queue's and the main window's: whole
// seconds rounded up, so that a part of a second counts and a few notes are not "0:00".
TEST(ClockText, SongLengthsRoundUpToTheSecond) {
  const struct {
    int64_t ns;
    int64_t seconds;
  } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {250'000'000, 1}, {1'000'000'000, 1}, {1'000'000'001, 2},
               {19'999'999'999, 20}, {20'000'000'000, 20}, {4'503'599'342'157'825'000, 4'503'599'343}};
  for (const auto& c : cases) EXPECT_EQ(SongLengthSeconds(c.ns), c.seconds) << c.ns;
  EXPECT_EQ(MinutesSeconds(SongLengthSeconds(2'250'000'000) * 1000), "0:03");
}

// A waiting song's start: soon in minutes, later as the clock will read.
TEST(ClockText, StartsInMinutesWithinTheHourThenAtTheClock) {
  const QDateTime now(QDate(2027, 1, 2), QTime(21, 30, 10));
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {{0, "now"}, {29'999, "now"}, {30'000, "in 1 min"}, {89'999, "in 1 min"}, {90'000, "in 2 min"},
               {12 * 60'000, "in 12 min"}, {59 * 60'000 + 29'999, "in 59 min"}, {59 * 60'000 + 30'000, "22:29"},
               {72 * 60'000, "22:42"}, {3 * 3600'000, "00:30"}};
  for (const auto& c : cases) EXPECT_EQ(StartText(c.ms, now).toStdString(), c.text) << c.ms;
}
