// The clock beside the slider, as text; the times themselves are the tempo map's.
#include <gtest/gtest.h>

#include "app/ClockText.h"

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
