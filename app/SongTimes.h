#pragma once
// Real time of a song's dates, for the clock beside the position slider.
#include <cstdint>
#include <vector>

#include <QString>

class IndSong;

class SongTimes {
 public:
  /// The tempo map of song (nil: no song): 500000 us per quarter note before
  /// the first Set Tempo, each Set Tempo of any track from its date on, never
  /// below 1000 us; a time-code division at its own rate, without tempo.
  explicit SongTimes(const IndSong* song);

  /// Milliseconds from the start to date (ticks); 0 without a usable division.
  int64_t MsAt(int32_t date) const;

 private:
  struct Change {
    int32_t date;
    int64_t us;     // real time at date
    int32_t tempo;  // us per quarter note from date on
  };
  int32_t mDivision = 0;
  std::vector<Change> mChanges;
};

/// ms as minutes and seconds, "m:ss" (seconds rounded down).
QString MinutesSeconds(int64_t ms);
