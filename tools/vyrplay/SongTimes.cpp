#include "tools/vyrplay/SongTimes.h"

bool SongTimes::Playable(const IndSong& song) { return tempo::IsUsableDivision(song.GetDivision()); }

SongTimes::SongTimes(const IndSong& song) : mMap(song), mLastDate(song.GetLastDate()) {}

int32_t SongTimes::TickAt(int64_t us) const {
  // Time grows with the tick: the first tick not before us, by bisection.
  int32_t low = 0, high = mLastDate;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (UsAt(mid) < us)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}
