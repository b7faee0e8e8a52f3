#include "scoring/live/SongAnchors.h"

#include <algorithm>

namespace {
// Kept readings span this much of the stream: more than the capture buffer holds.
constexpr int64_t kKeptSeconds = 4;
// The song's position moves by whole ticks: a reading may lag its moment by one.
constexpr int64_t kTickSlackNs = 50'000'000;
constexpr int64_t kNsPerSecond = 1'000'000'000;
}  // namespace

void SongAnchors::Add(int64_t frame, std::optional<int64_t> songNs) {
  if (!mReadings.empty() && frame <= mReadings.back().frame) return;
  mReadings.push_back({frame, songNs});
  while (mReadings.size() > 2 && mReadings.front().frame < frame - kKeptSeconds * mRate) mReadings.pop_front();
}

std::optional<int64_t> SongAnchors::SongNsAt(int64_t frame) const {
  const auto after = std::upper_bound(mReadings.begin(), mReadings.end(), frame,
                                      [](int64_t f, const Reading& r) { return f < r.frame; });
  if (after == mReadings.begin()) return std::nullopt;
  if (after == mReadings.end()) return frame == mReadings.back().frame ? mReadings.back().songNs : std::nullopt;
  const Reading& a = *std::prev(after);
  const Reading& b = *after;
  if (!a.songNs || !b.songNs) return std::nullopt;
  const int64_t songSpan = *b.songNs - *a.songNs;
  const int64_t streamSpan = (b.frame - a.frame) * kNsPerSecond / mRate;
  if (songSpan < 0 || songSpan > streamSpan * kMaxRate + kTickSlackNs) return std::nullopt;
  return *a.songNs + songSpan * (frame - a.frame) / (b.frame - a.frame);
}
