#pragma once
// The real time of song ticks. A song's tempo map holds every Set Tempo event of
// every track from its tick on, with 500000 us per quarter note before the first
// one; time-code divisions run at their own rate whatever the tempo. Times are
// nanoseconds in 64 bits, computed from the last tempo change with 128-bit
// intermediates, so that no rounding accumulates; results saturate.
#include <cstdint>
#include <vector>

class IndSong;

namespace tempo {
/// Before the first Set Tempo event.
constexpr int32_t kDefault = 500000;
/// The least tempo played: smaller values are raised to it.
constexpr int32_t kMin = 1000;

/// True when division can be timed: ticks per quarter note above 0, or the
/// time-code form (negative) with some ticks per frame.
bool IsUsableDivision(int32_t division);
/// Nanoseconds of ticks (>= 0) at tempo (us per quarter note, >= kMin) and a
/// usable division; saturates at the int64 maximum.
int64_t TicksToNs(int64_t ticks, int32_t tempo, int32_t division);
/// Whole ticks in ns (>= 0) at tempo and division; saturates at the int32 maximum.
int32_t NsToTicks(int64_t ns, int32_t tempo, int32_t division);
/// The tempo of a Set Tempo meta event as the song model stores it (type 0x51,
/// length byte 3, three big-endian bytes), raised to kMin; -1 for any other event
/// data, a Set Tempo of another length included.
int32_t SetTempoValue(const unsigned char* data, int32_t len);
}  // namespace tempo

class TempoMap {
 public:
  /// Every Set Tempo of the song's tracks, in the order the engine plays them
  /// (date, then track, then position): of several at one tick the last counts.
  explicit TempoMap(const IndSong& song);

  /// The tempo in force at tick, a change at tick included.
  int32_t TempoAt(int32_t tick) const;
  /// The exact real time of tick from tick 0 in ns; 0 when the division cannot be timed.
  int64_t NsAt(int32_t tick) const;
  /// The last tick at or before ns from tick 0 (0 for ns <= 0, or when the
  /// division cannot be timed): NsAt's inverse, rounded down.
  int32_t TickAt(int64_t ns) const;

 private:
  struct Change {
    int32_t tick;
    int32_t tempo;
    int64_t ns;  // real time of tick
  };
  const Change& ChangeAt(int32_t tick) const;

  int32_t mDivision;
  std::vector<Change> mChanges;  // by tick; the first at tick 0
};
