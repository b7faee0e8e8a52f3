#include "song/TempoMap.h"

#include <algorithm>
#include <limits>

#include "midi/MidiVocabulary.h"
#include "platform/ByteOrder.h"
#include "platform/Saturating.h"
#include "song/IndSong.h"
#include "song/TrackCursor.h"

namespace {
constexpr int64_t kNsPerUs = 1000;
constexpr int64_t kNsPerSecond = 1'000'000'000;

// Time-code division: the high byte is minus the frames per second, the low
// byte the ticks per frame; ticksNum / ticksDen ticks per second, 29 standing
// for the drop-frame rate 30000/1001.
struct TickRate {
  int64_t ticksNum;
  int64_t ticksDen;
};

TickRate TimeCodeRate(int32_t division) {
  const int64_t fps = -int64_t(static_cast<int8_t>((division >> 8) & 0xFF));
  const int64_t ticksPerFrame = division & 0xFF;
  if (fps == 29) return {30000 * ticksPerFrame, 1001};
  return {fps * ticksPerFrame, 1};
}
}  // namespace

namespace tempo {
bool IsUsableDivision(int32_t division) {
  if (division > 0) return true;
  return division < 0 && TimeCodeRate(division).ticksNum > 0;
}

int64_t TicksToNs(int64_t ticks, int32_t tempo, int32_t division) {
  if (division < 0) {
    const TickRate r = TimeCodeRate(division);
    return SaturateTo<int64_t>(__int128{ticks} * kNsPerSecond * r.ticksDen / r.ticksNum);
  }
  return SaturateTo<int64_t>(__int128{ticks} * tempo * kNsPerUs / division);
}

int32_t NsToTicks(int64_t ns, int32_t tempo, int32_t division) {
  if (division < 0) {
    const TickRate r = TimeCodeRate(division);
    return SaturateTo<int32_t>(__int128{ns} * r.ticksNum / (__int128{kNsPerSecond} * r.ticksDen));
  }
  return SaturateTo<int32_t>(__int128{ns} * division / (__int128{std::max(tempo, 1)} * kNsPerUs));
}

int32_t SetTempoValue(const unsigned char* data, int32_t len) {
  if (len < 5 || data[0] != kMetaSetTempo || data[1] != 3) return -1;
  const auto value = static_cast<int32_t>(ReadBE24(data + 2));
  return std::max(value, kMin);
}
}  // namespace tempo

TempoMap::TempoMap(const IndSong& song) : mDivision(song.GetDivision()), mLastTick(song.GetLastDate()) {
  struct Found {
    int32_t tick;
    int32_t tempo;
  };
  std::vector<Found> found;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track) continue;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      if (e.mStatus != 0xFF) continue;
      const int32_t value = tempo::SetTempoValue(e.DataPtr(), e.mDataLen);
      if (value > 0) found.push_back({e.mDate, value});
    }
  }
  // Collected track by track: a stable sort by tick leaves each tick's events in
  // the engine's order, lower tracks first. Usually one track holds them all.
  const auto byTick = [](const Found& a, const Found& b) { return a.tick < b.tick; };
  if (!std::is_sorted(found.begin(), found.end(), byTick)) std::stable_sort(found.begin(), found.end(), byTick);
  mChanges.push_back({0, kDefaultTempo, 0});
  if (!tempo::IsUsableDivision(mDivision)) return;
  mChanges.reserve(found.size() + 1);
  for (const Found& f : found) {
    const Change& last = mChanges.back();
    if (f.tick == last.tick) {
      mChanges.back().tempo = f.tempo;
      continue;
    }
    const int64_t ns = SaturatingAdd(last.ns, tempo::TicksToNs(int64_t(f.tick) - last.tick, last.tempo, mDivision));
    mChanges.push_back({f.tick, f.tempo, ns});
  }
}

const TempoMap::Change& TempoMap::ChangeAt(int32_t tick) const {
  auto after = std::upper_bound(mChanges.begin(), mChanges.end(), tick,
                                [](int32_t t, const Change& c) { return t < c.tick; });
  return after == mChanges.begin() ? mChanges.front() : *(after - 1);
}

int32_t TempoMap::TempoAt(int32_t tick) const { return ChangeAt(tick).tempo; }

int64_t TempoMap::NsAt(int32_t tick) const {
  if (!tempo::IsUsableDivision(mDivision) || tick <= 0) return 0;
  const Change& c = ChangeAt(tick);
  return SaturatingAdd(c.ns, tempo::TicksToNs(int64_t(tick) - c.tick, c.tempo, mDivision));
}

int32_t TempoMap::TickAt(int64_t ns) const {
  if (!tempo::IsUsableDivision(mDivision) || ns <= 0) return 0;
  // The last change at or before ns; the first, at 0 ns, always is.
  auto after = std::upper_bound(mChanges.begin(), mChanges.end(), ns,
                                [](int64_t n, const Change& c) { return n < c.ns; });
  const Change& c = *(after - 1);
  // Ticks rounded down land at or before ns; one more tick is past it then.
  const int32_t tick = SaturateTo<int32_t>(int64_t{c.tick} + tempo::NsToTicks(ns - c.ns, c.tempo, mDivision));
  return tick < std::numeric_limits<int32_t>::max() && NsAt(tick) < ns ? tick + 1 : tick;
}
