#include "karaoke/PageTurn.h"

#include <algorithm>

#include "song/TempoMap.h"

namespace {
// A time-code division has no quarter note: its beat is the default tempo's.
constexpr int64_t kTimeCodeBeatNs = 500'000'000;
constexpr int64_t kNsPerUs = 1000;
}  // namespace

PageTurns::PageTurns(const std::vector<Syllable>& syllables, const TempoMap& times, int32_t division) {
  for (size_t i = 1; i < syllables.size(); ++i) {
    const Syllable& last = syllables[i - 1];
    const Syllable& first = syllables[i];
    if (first.paragraph == last.paragraph) continue;
    const int64_t beat = division > 0 ? int64_t{times.TempoAt(first.date)} * kNsPerUs : kTimeCodeBeatNs;
    mTurns.push_back({last.paragraph, first.paragraph, first.date, times.NsAt(last.date), times.NsAt(first.date), beat});
  }
}

int64_t PageTurns::TurnNs(const PageTurn& turn, int16_t tempoPercent) {
  // The lead in the song's own time: the Tempo control stretches real time
  // evenly, so 2 s of real time are 2 s × percent / 100 of song time.
  const int64_t percent = std::max<int16_t>(tempoPercent, 1);
  const int64_t lead = std::min(turn.beatNs, kPageTurnMaxLeadNs * percent / 100);
  const int64_t halfGap = turn.lastSungNs + (turn.firstNs - turn.lastSungNs) / 2;
  return std::max(turn.firstNs - lead, halfGap);
}

std::optional<PageTurn> PageTurns::Within(int64_t ns, int16_t tempoPercent) const {
  const auto next = std::upper_bound(mTurns.begin(), mTurns.end(), ns,
                                     [](int64_t t, const PageTurn& turn) { return t < turn.firstNs; });
  if (next == mTurns.end() || TurnNs(*next, tempoPercent) > ns) return std::nullopt;
  return *next;
}

std::optional<int64_t> PageTurns::NextTurnNs(int64_t ns, int16_t tempoPercent) const {
  auto next = std::upper_bound(mTurns.begin(), mTurns.end(), ns,
                               [](int64_t t, const PageTurn& turn) { return t < turn.firstNs; });
  for (; next != mTurns.end(); ++next)
    if (const int64_t at = TurnNs(*next, tempoPercent); at > ns) return at;
  return std::nullopt;
}
