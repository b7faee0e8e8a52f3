// The output limiter: nothing over the ceiling from a loud stream, a quiet one
// passed unchanged (only delayed by the look-ahead), with and without look-ahead.
#include "plugin_qt/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 440 Hz tone at 48000 Hz of the given amplitude, with a burst four times as
// loud in its second quarter, as a dense chord would strike.
std::vector<float> Tone(float amplitude, int frames) {
  std::vector<float> out(frames);
  for (int i = 0; i < frames; ++i) {
    const float burst = (i >= frames / 4 && i < frames / 2) ? 4.0f : 1.0f;
    out[i] = static_cast<float>(amplitude * burst * std::sin(2 * kPi * 440 * i / 48000.0));
  }
  return out;
}

// Processes in blocks of uneven sizes, as the renderers call it.
void Limit(Limiter& limiter, std::vector<float>& left, std::vector<float>& right) {
  const int sizes[] = {1, 64, 100, 4096, 7};
  size_t done = 0;
  for (int k = 0; done < left.size(); ++k) {
    const int n = static_cast<int>(std::min<size_t>(sizes[k % 5], left.size() - done));
    limiter.Process(left.data() + done, right.data() + done, n);
    done += n;
  }
}

}  // namespace

TEST(LimiterTest, NothingPassesTheCeilingAndAQuietStreamPassesUnchanged) {
  constexpr int kFrames = 48000;
  for (int lookAhead : {0, 96}) {
    SCOPED_TRACE(lookAhead);
    {
      Limiter limiter(kOutputCeiling, lookAhead, 0.2 * 48000);
      std::vector<float> left = Tone(2.0f, kFrames), right = Tone(-1.5f, kFrames);
      Limit(limiter, left, right);
      float peak = 0;
      for (int i = 0; i < kFrames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
      EXPECT_LE(peak, kOutputCeiling);
      EXPECT_GT(peak, 0.9f * kOutputCeiling) << "limited far more than needed";
      EXPECT_LT(limiter.LeastGain(), kOutputCeiling / 7.9f);
    }
    {
      // Loud enough to be near the ceiling, never over it (its burst included).
      Limiter limiter(kOutputCeiling, lookAhead, 0.2 * 48000);
      const std::vector<float> input = Tone(0.2f, kFrames);
      std::vector<float> left = input, right = input;
      Limit(limiter, left, right);
      for (int i = 0; i < kFrames; ++i) {
        const float want = i >= lookAhead ? input[i - lookAhead] : 0.0f;
        ASSERT_EQ(left[i], want) << "frame " << i;
        ASSERT_EQ(right[i], want) << "frame " << i;
      }
      EXPECT_EQ(limiter.LeastGain(), 1.0f);
    }
  }
}

TEST(LimiterTest, TheGainFallsBeforeAPeakAndComesBackAfterIt) {
  // One loud click in silence, then a steady quiet tone: with look-ahead the
  // frames just before the click are already turned down (smoothly), and some
  // release times later the tone is back at its own level.
  constexpr int kLookAhead = 96;
  Limiter limiter(kOutputCeiling, kLookAhead, 480);
  std::vector<float> left(48000, 0.1f), right(48000, 0.1f);
  left[1000] = right[1000] = 8.0f;
  Limit(limiter, left, right);
  EXPECT_LE(left[1000 + kLookAhead], kOutputCeiling);
  EXPECT_LT(left[1000 + kLookAhead - 10], 0.1f) << "no look-ahead";
  EXPECT_GT(left[1000 + kLookAhead - 10], left[1000 + kLookAhead - 5]) << "not a smooth fall";
  EXPECT_NEAR(left[1000 + kLookAhead + 10 * 480], 0.1f, 1e-4f) << "not released";
}
