#pragma once
// Count-ins: before the first sung line of a song, and after a break of
// kCountInBreakNs or more without words, the last kCountInBeats beats before
// the line's first syllable are counted down so that a singer knows when to
// come in; never in the first half of the silence before it, where the page
// sung before (or the titles) stays. Beats are the time signature's note value at the tempo in force
// there. Everything is in song time (the tempo map's real time at 100 %): the
// Tempo control stretches a count-in with the song, and it always ends on the
// first syllable's date. One rule for the window and the terminal.
#include <cstdint>
#include <optional>
#include <vector>

#include "melody/SungWords.h"

class IndSong;
class TempoMap;

inline constexpr int kCountInBeats = 3;
inline constexpr int64_t kCountInBreakNs = 8'000'000'000;

/// One count-in, before the first syllable of a line.
struct CountIn {
  int32_t firstTick;  // date of the syllable counted into
  int64_t firstNs;    // its song time: the count-in ends there
  int64_t lastSungNs;  // song time of the syllable before it; -1 before the first line
  // Song time of each beat counted, earliest first; fewer than kCountInBeats
  // when the song has no room for them (a line starting early in the song).
  std::vector<int64_t> beatNs;
  int64_t StartNs() const { return beatNs.front(); }
};

/// Where a count-in stands at one instant.
struct CountInNow {
  const CountIn* countIn;
  int beatsLeft;  // beats still to come before the syllable, this one included: 3, 2, 1
};

/// A time signature from its tick on: only its note value matters here.
struct NoteValueAt {
  int32_t tick;
  int32_t noteValue;  // 4: a quarter note
};

/// The note value of every time signature of song's tracks, by tick (4/4
/// before the first).
std::vector<NoteValueAt> NoteValuesOf(const IndSong& song);

class CountIns {
 public:
  CountIns() = default;
  /// The count-ins of syllables (in date order) timed through times, with
  /// noteValues (by tick) for the beats and the song's division.
  CountIns(const std::vector<SungSyllable>& syllables, const TempoMap& times, const std::vector<NoteValueAt>& noteValues,
           int32_t division);
  /// The count-ins of a song whose words are words.
  static CountIns Of(const IndSong& song, const SungWords& words);

  const std::vector<CountIn>& All() const { return mCountIns; }
  /// The count-in running at song time ns (from its first beat to its
  /// syllable, the syllable's instant excluded); none outside every one.
  std::optional<CountInNow> At(int64_t ns) const;
  /// The next song time after ns at which what At says changes (a beat or a
  /// count-in's end); none when nothing is still to come.
  std::optional<int64_t> NextChangeNs(int64_t ns) const;

 private:
  std::vector<CountIn> mCountIns;  // by time
};
