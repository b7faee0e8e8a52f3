#include "karaoke/PageTurn.h"

#include <algorithm>

#include "karaoke/CountIn.h"
#include "song/TempoMap.h"

namespace {
// A time-code division has no quarter note: its beat is the default tempo's.
constexpr int64_t kTimeCodeBeatNs = 500'000'000;
constexpr int64_t kNsPerUs = 1000;
}  // namespace

PageTurns::PageTurns(const std::vector<Syllable>& syllables, const TempoMap& times, int32_t division,
                     const CountIns* countIns) {
  const auto turn = [&](int16_t from, int16_t to, int32_t lastSung, int32_t first) {
    const int64_t beat = division > 0 ? int64_t{times.TempoAt(first)} * kNsPerUs : kTimeCodeBeatNs;
    mTurns.push_back({from, to, first, times.NsAt(lastSung), times.NsAt(first), beat, std::nullopt});
  };
  // With count-ins the first sung page is turned to ahead as well, from the
  // start screen (paragraph 0, the titles), so the singer reads it while counted in.
  if (countIns && !syllables.empty() && syllables[0].paragraph != 0) turn(0, syllables[0].paragraph, 0, syllables[0].date);
  for (size_t i = 1; i < syllables.size(); ++i) {
    const Syllable& last = syllables[i - 1];
    const Syllable& first = syllables[i];
    if (first.paragraph != last.paragraph) turn(last.paragraph, first.paragraph, last.date, first.date);
  }
  if (!countIns) return;
  // A count-in leads into the turn made in the silence before its syllable
  // (a page may open on a blank record before it).
  for (const CountIn& in : countIns->All()) {
    const auto after = std::upper_bound(mTurns.begin(), mTurns.end(), in.firstTick,
                                        [](int32_t t, const PageTurn& p) { return t < p.firstTick; });
    if (after != mTurns.begin() && std::prev(after)->firstNs > in.lastSungNs) std::prev(after)->countInNs = in.StartNs();
  }
}

int64_t PageTurns::TurnNs(const PageTurn& turn, int16_t tempoPercent) {
  // The lead in the song's own time: the Tempo control stretches real time
  // evenly, so 2 s of real time are 2 s × percent / 100 of song time.
  const int64_t percent = std::max<int16_t>(tempoPercent, 1);
  const int64_t lead = std::min(turn.beatNs, kPageTurnMaxLeadNs * percent / 100);
  const int64_t halfGap = turn.lastSungNs + (turn.firstNs - turn.lastSungNs) / 2;
  const int64_t at = turn.countInNs ? std::min(turn.firstNs - lead, *turn.countInNs) : turn.firstNs - lead;
  return std::max(at, halfGap);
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
