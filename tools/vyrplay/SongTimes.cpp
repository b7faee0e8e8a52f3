#include "tools/vyrplay/SongTimes.h"

// Provisional: the song's own tempo throughout, until the engine's tempo map is here.
bool SongTimes::Playable(const IndSong& song) { return song.GetDivision() > 0; }

SongTimes::SongTimes(const IndSong& song)
    : mDivision(song.GetDivision()), mTempo(song.GetTempo()), mLastDate(song.GetLastDate()) {}

int64_t SongTimes::UsAt(int32_t tick) const {
  return mDivision > 0 ? int64_t(tick) * mTempo / mDivision : 0;
}

int32_t SongTimes::TickAt(int64_t us) const {
  if (mTempo <= 0) return 0;
  const int64_t tick = (us * mDivision + mTempo - 1) / mTempo;
  return static_cast<int32_t>(tick < 0 ? 0 : tick > mLastDate ? mLastDate : tick);
}
