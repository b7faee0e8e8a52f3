#pragma once
// Real time in a song, for what the terminal player shows and for its seeks.
#include <cstdint>

#include "song/IndSong.h"

class SongTimes {
 public:
  /// True when the song's division can be timed.
  static bool Playable(const IndSong& song);

  explicit SongTimes(const IndSong& song);
  /// Microseconds from the start to tick.
  int64_t UsAt(int32_t tick) const;
  /// The first tick at or after us microseconds from the start (within the song).
  int32_t TickAt(int64_t us) const;
  /// Microseconds from the start to the song's last date.
  int64_t LengthUs() const { return UsAt(mLastDate); }

 private:
  int32_t mDivision;
  int32_t mTempo;
  int32_t mLastDate;
};
