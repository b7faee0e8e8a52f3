// The break music's way to the output: the fades, the place held while
// silent, a render that falls behind, and other output rates.
#include <gtest/gtest.h>

#include <vector>

#include "breakmusic/BreakMix.h"

namespace {

/// Pushes frames whose left sample is its number from first on and whose right one is its negative.
void PushRamp(BreakMix& mix, int first, int frames) {
  std::vector<float> left, right;
  for (int i = 0; i < frames; ++i) {
    left.push_back(float(first + i));
    right.push_back(-float(first + i));
  }
  mix.Push(left.data(), right.data(), frames);
}

struct Pulled {
  std::vector<float> left, right;
};

Pulled Pull(BreakMix& mix, double outRate, int frames) {
  Pulled out{std::vector<float>(size_t(frames), 99.0f), std::vector<float>(size_t(frames), 99.0f)};
  mix.Pull(outRate, frames, out.left.data(), out.right.data());
  return out;
}

TEST(BreakMixTest, TheLevelRampsInAStraightLineToItsTargetAndStaysThere) {
  BreakMix mix(1000, 4000);
  PushRamp(mix, 1, 3000);
  mix.FadeTo(0.5f, 1.0);  // 1000 frames of output
  const Pulled in = Pull(mix, 1000, 1500);
  for (const int frame : {0, 249, 499, 999, 1000, 1499}) {
    SCOPED_TRACE(frame);
    const float level = std::min(0.5f, 0.5f * float(frame + 1) / 1000);
    EXPECT_NEAR(in.left[size_t(frame)], level * float(frame + 1), 1e-3 * float(frame + 1));
    EXPECT_NEAR(in.right[size_t(frame)], -level * float(frame + 1), 1e-3 * float(frame + 1));
  }
  EXPECT_FLOAT_EQ(mix.Level(), 0.5f);
  EXPECT_FALSE(mix.Silent());
}

TEST(BreakMixTest, FadedOutItIsExactlySilentAndHoldsItsPlaceUntilFadedIn) {
  BreakMix mix(1000, 4000);
  PushRamp(mix, 1, 3000);
  mix.FadeTo(1.0f, 0);
  Pull(mix, 1000, 100);  // frames 1..100 played
  mix.FadeTo(0, 0.5);    // 500 frames
  const Pulled out = Pull(mix, 1000, 800);
  EXPECT_GT(out.left[0], 0);
  EXPECT_GT(out.left[498], 0) << "still fading";
  // 500 frames, give or take the rounding of the steps.
  for (size_t i = 500; i < out.left.size(); ++i) {
    ASSERT_EQ(out.left[i], 0.0f) << i;
    ASSERT_EQ(out.right[i], 0.0f) << i;
  }
  EXPECT_TRUE(mix.Silent());
  const int room = mix.Room();
  Pull(mix, 1000, 1000);
  EXPECT_EQ(mix.Room(), room) << "nothing is taken while silent";
  // Faded in again, it goes on where it stopped: frame 600 was the last let out.
  mix.FadeTo(1.0f, 0);
  EXPECT_FLOAT_EQ(Pull(mix, 1000, 1).left[0], 601.0f);
}

// The cue asks for the fade-out again and again while the song plays.
TEST(BreakMixTest, AFadeAskedForAgainKeepsItsPace) {
  BreakMix mix(1000, 4000);
  PushRamp(mix, 1, 3000);
  mix.FadeTo(1.0f, 0);
  Pull(mix, 1000, 10);
  mix.FadeTo(0, 1.0);
  for (int i = 0; i < 9; ++i) {
    Pull(mix, 1000, 100);
    mix.FadeTo(0, 1.0);
  }
  EXPECT_NEAR(mix.Level(), 0.1f, 1e-4);
  Pull(mix, 1000, 101);  // a frame more for the steps' rounding
  EXPECT_TRUE(mix.Silent());
}

TEST(BreakMixTest, ARenderThatFallsBehindIsSilenceUntilItCatchesUp) {
  BreakMix mix(1000, 100);
  mix.FadeTo(1.0f, 0);
  Pulled out = Pull(mix, 1000, 10);
  for (float sample : out.left) EXPECT_EQ(sample, 0.0f);
  PushRamp(mix, 1, 5);
  out = Pull(mix, 1000, 10);
  EXPECT_EQ(out.left, (std::vector<float>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}))
      << "the last frame pushed waits for the next, which it leads into";
  PushRamp(mix, 6, 5);
  EXPECT_EQ(Pull(mix, 1000, 3).left, (std::vector<float>{5, 6, 7}));
  EXPECT_EQ(mix.Room(), 100 - 2) << "frames 9 and 10 wait";
}

TEST(BreakMixTest, AnOutputAtAnotherRateGetsTheMusicAtItsOwnSpeed) {
  const struct {
    double outRate;
    std::vector<float> expected;
  } cases[] = {
      {1000, {1, 2, 3, 4, 5}},
      {500, {1, 3, 5, 7, 9}},
      {2000, {1, 1.5f, 2, 2.5f, 3}},
      {800, {1, 2.25f, 3.5f, 4.75f, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outRate);
    BreakMix mix(1000, 100);
    PushRamp(mix, 1, 50);
    mix.FadeTo(1.0f, 0);
    const Pulled out = Pull(mix, c.outRate, 5);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(out.left[i], c.expected[i]) << i;
  }
}

}  // namespace
