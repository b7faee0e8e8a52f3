#pragma once
// Real time in a song through its tempo map, for what the terminal player
// shows and for its seeks.
#include <cstdint>

#include "song/IndSong.h"
#include "song/TempoMap.h"

class SongTimes {
 public:
  /// True when the song's division can be timed.
  static bool Playable(const IndSong& song);

  explicit SongTimes(const IndSong& song);
  /// Microseconds from the start to tick.
  int64_t UsAt(int32_t tick) const { return mMap.NsAt(tick) / 1000; }
  /// The first tick of the song at or after us microseconds from the start.
  int32_t TickAt(int64_t us) const;
  /// Microseconds from the start to the song's last date.
  int64_t LengthUs() const { return UsAt(mLastDate); }

 private:
  TempoMap mMap;
  int32_t mLastDate;
};
