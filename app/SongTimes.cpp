/*
 * Converts ticks to real time in two stages. The constructor gathers the tempo events of the
 * tracks, sorts them by date and folds them into mChanges, one entry per date, each with the time
 * already elapsed there. MsAt then finds the entry in force by binary search and adds only the
 * remainder. Without a song the division stays 0, and MsAt answers 0 before it touches the empty
 * list.
 */
#include "app/SongTimes.h"

#include <algorithm>

#include "song/IndSong.h"

namespace {
constexpr int32_t kStartTempo = 500000;
constexpr int32_t kLeastTempo = 1000;
constexpr uint8_t kMetaStatus = 0xFF, kSetTempo = 0x51;
}  // namespace

SongTimes::SongTimes(const IndSong* song) {
  if (!song) return;
  mDivision = song->GetDivision();
  std::vector<Change> sets;
  for (int16_t t = 0; t < song->GetNumTracks(); ++t) {
    const IndTrack* track = song->GetTrack(t);
    if (!track || track == song->mKarVirtualTrack) continue;
    for (int32_t i = 0; i < track->mNEvents; ++i) {
      const MEvent* e = track->GetEvent(i);
      // Five bytes are needed: type, length and the three tempo bytes read below.
      if (e->mStatus != kMetaStatus || e->mDataLen < 5) continue;
      const unsigned char* d = e->DataPtr();
      if (d[0] != kSetTempo) continue;
      // Big-endian: 07 A1 20 gives 458752 + 41216 + 32 = 500000 us per quarter note.
      const int32_t tempo = (int32_t{d[2]} << 16) | (int32_t{d[3]} << 8) | d[4];
      sets.push_back({e->mDate, 0, std::max(tempo, kLeastTempo)});
    }
  }
  // Within one date the last track's change wins, as the engine meets them.
  std::stable_sort(sets.begin(), sets.end(), [](const Change& a, const Change& b) { return a.date < b.date; });
  mChanges.push_back({0, 0, kStartTempo});
  for (const Change& c : sets) {
    Change& last = mChanges.back();
    // A change at date 0 replaces the starting tempo instead of adding a second entry.
    if (c.date == last.date) {
      last.tempo = c.tempo;
      continue;
    }
    // Time up to here at the old tempo: 960 ticks at division 480 and 500000 us add 1000000 us.
    // The product is 64-bit since it outgrows 32 bits; the max keeps a zero division from
    // dividing.
    const int64_t us = last.us + int64_t{c.date - last.date} * last.tempo / std::max(mDivision, 1);
    mChanges.push_back({c.date, us, c.tempo});
  }
}

int64_t SongTimes::MsAt(int32_t date) const {
  if (mDivision == 0 || date <= 0) return 0;
  if (mDivision < 0) {
    // Time code: the high byte is minus the frames per second, the low byte ticks per frame.
    const int32_t fps = -static_cast<int8_t>((mDivision >> 8) & 0xFF);
    // Division 0xE728, for example, is 25 frames of 40 ticks, so 1000 ticks last 1000 ms.
    const int32_t perFrame = mDivision & 0xFF;
    if (fps <= 0 || perFrame == 0) return 0;
    // 29 stands for 29.97 frames a second (drop frame).
    if (fps == 29) return int64_t{date} * 1000 * 1001 / (int64_t{30000} * perFrame);
    return int64_t{date} * 1000 / (int64_t{fps} * perFrame);
  }
  const auto after = std::upper_bound(mChanges.begin(), mChanges.end(), date,
                                      [](int32_t d, const Change& c) { return d < c.date; });
  // There is an entry before after: the list starts at date 0 and date is above 0 here.
  const Change& in = *(after - 1);
  return (in.us + int64_t{date - in.date} * in.tempo / mDivision) / 1000;
}

QString MinutesSeconds(int64_t ms) {
  // 125999 ms becomes 125 s and shows as 2:05; a negative time shows as 0:00.
  const int64_t s = std::max<int64_t>(ms, 0) / 1000;
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
