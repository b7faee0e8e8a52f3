// The song's time at a moment of the capture stream, from two readings of the
// song's clock around it: interpolated while the song plays on, none across a
// pause or a seek.
#include "scoring/live/SongAnchors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kRate = 48000;
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kTenMsFrames = kRate / 100;

struct Case {
  const char* what;
  std::optional<int64_t> firstNs, secondNs;  // read at frames 1000 and 1000 + 10 ms
  int64_t frame;
  std::optional<int64_t> expectedNs;
};

const Case kCases[] = {
    {"playing at 100 %: halfway", 1000 * kMs, 1010 * kMs, 1000 + kTenMsFrames / 2, 1005 * kMs},
    {"playing at 50 %", 1000 * kMs, 1005 * kMs, 1000 + kTenMsFrames / 2, 1002 * kMs + kMs / 2},
    {"playing at 400 %", 1000 * kMs, 1040 * kMs, 1000 + kTenMsFrames / 4, 1010 * kMs},
    {"at a reading", 1000 * kMs, 1010 * kMs, 1000, 1000 * kMs},
    {"at the last reading", 1000 * kMs, 1010 * kMs, 1000 + kTenMsFrames, 1010 * kMs},
    {"paused at the second reading", 1000 * kMs, std::nullopt, 1000 + kTenMsFrames / 2, std::nullopt},
    {"before the song played", std::nullopt, 0, 1000 + kTenMsFrames / 2, std::nullopt},
    {"a seek back between", 5000 * kMs, 2000 * kMs, 1000 + kTenMsFrames / 2, std::nullopt},
    {"a seek ahead between", 1000 * kMs, 2000 * kMs, 1000 + kTenMsFrames / 2, std::nullopt},
    {"before the first reading", 1000 * kMs, 1010 * kMs, 999, std::nullopt},
    {"after the last reading", 1000 * kMs, 1010 * kMs, 1001 + kTenMsFrames, std::nullopt},
};

}  // namespace

TEST(SongAnchors, TheSongsTimeBetweenTwoReadingsOfItsClock) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SongAnchors anchors(kRate);
    anchors.Add(1000, c.firstNs);
    anchors.Add(1000 + kTenMsFrames, c.secondNs);
    EXPECT_EQ(anchors.SongNsAt(c.frame), c.expectedNs);
  }
}

TEST(SongAnchors, OldReadingsAreLetGoAndALateOneIsIgnored) {
  SongAnchors anchors(kRate);
  for (int64_t s = 0; s <= 10; ++s) anchors.Add(s * kRate, s * 1000 * kMs);
  anchors.Add(5 * kRate, 0);  // not later than the last: ignored
  EXPECT_EQ(anchors.SongNsAt(9 * kRate + kRate / 2), 9500 * kMs);
  EXPECT_FALSE(anchors.SongNsAt(kRate / 2)) << "ten seconds back";
}
