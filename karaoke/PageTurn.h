#pragma once
// When the karaoke screens turn to the next paragraph: a lead time before its
// first syllable is sung, so that the singer reads the new page before singing
// it, and never before the page on display has been sung. One rule for every
// display; README.md ("Page turns") gives it in words.
#include <cstdint>
#include <optional>
#include <vector>

class CountIns;
class TempoMap;

/// One paragraph change of a song's syllables.
struct PageTurn {
  int16_t from;         // paragraph start of the paragraph sung before
  int16_t to;           // paragraph start of the paragraph turned to
  int32_t firstTick;    // date of the first syllable of `to`
  int64_t lastSungNs;   // real time of the last syllable of `from`
  int64_t firstNs;      // real time of the first syllable of `to`
  int64_t beatNs;       // one quarter note at the tempo in force at firstTick
  // Song time of the first beat of the count-in into `to` (CountIn.h), when it has one.
  std::optional<int64_t> countInNs;
};

/// The longest lead, in real time.
constexpr int64_t kPageTurnMaxLeadNs = 2'000'000'000;

/// The paragraph changes of a song's syllables.
class PageTurns {
 public:
  struct Syllable {
    int32_t date;
    int16_t paragraph;
  };
  PageTurns() = default;
  /// The paragraph changes of syllables (date and paragraph start of each, by
  /// date), timed through times; with countIns, also the turn from the start
  /// screen (paragraph 0) to the first syllable's paragraph when it is
  /// another, and each turn led in by its count-in.
  PageTurns(const std::vector<Syllable>& syllables, const TempoMap& times, int32_t division,
            const CountIns* countIns = nullptr);

  /// The song time (ns) at which the screen turns to `turn.to` while the
  /// Tempo control stands at tempoPercent: one beat before its first
  /// syllable, at most 2 s of real time, or its count-in's start when that is
  /// earlier; never in the first half of the gap after the last syllable sung
  /// before it.
  static int64_t TurnNs(const PageTurn& turn, int16_t tempoPercent);
  /// The turn whose lead window [TurnNs, firstNs) holds song time ns; none
  /// outside every lead window.
  std::optional<PageTurn> Within(int64_t ns, int16_t tempoPercent) const;
  /// The song time of the next turn after song time ns; none when no turn is still to come.
  std::optional<int64_t> NextTurnNs(int64_t ns, int16_t tempoPercent) const;
  const std::vector<PageTurn>& All() const { return mTurns; }

 private:
  std::vector<PageTurn> mTurns;  // by firstNs
};
