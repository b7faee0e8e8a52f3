// The clock beside the slider, as text; the times themselves are the tempo map's.
#include <gtest/gtest.h>

#include "app/ClockText.h"

TEST(ClockText, MinutesAndSeconds) {
  EXPECT_EQ(MinutesSeconds(0), "0:00");
  EXPECT_EQ(MinutesSeconds(59999), "0:59");
  EXPECT_EQ(MinutesSeconds(61000), "1:01");
  EXPECT_EQ(MinutesSeconds(3725000), "62:05");
  EXPECT_EQ(MinutesSeconds(-5), "0:00");
}
