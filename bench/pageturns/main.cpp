// Page-turn survey: for every karaoke song of a folder (the shared corpus by
// default), how many of its paragraph changes the screen turns ahead of the
// singing and by how much, at the Tempo control's 100 % and 50 %, through the
// karaoke engine's own rule (karaoke/PageTurn.h).
//   build/bench/pageturns/page_turns_bench [FOLDER]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/MachineState.h"
#include "engine/virtual/VirtualClock.h"
#include "karaoke/KarEngine.h"
#include "session/PlayerSession.h"
#include "session/SongOpen.h"

namespace {

struct Tally {
  long turns = 0;
  long ahead = 0;      // turned before the first syllable
  long fullLead = 0;   // by the whole lead (a beat, at most 2 s)
  long halfGap = 0;    // by half the gap, the gap being shorter than two leads
  std::vector<double> leadsS;  // of those turned ahead, real seconds
};

void Report(int16_t percent, Tally& t) {
  std::printf("Tempo %d %%: %ld page turns, %ld ahead of the singing (%.1f %%): %ld by the whole lead, %ld by half "
              "the gap; %ld as the first syllable is sung (no gap)\n",
              percent, t.turns, t.ahead, t.turns ? 100.0 * t.ahead / t.turns : 0.0, t.fullLead, t.halfGap,
              t.turns - t.ahead);
  if (t.leadsS.empty()) return;
  std::sort(t.leadsS.begin(), t.leadsS.end());
  auto at = [&](double q) { return t.leadsS[static_cast<size_t>(q * double(t.leadsS.size() - 1))]; };
  std::printf("  lead (s): min %.3f  10 %% %.3f  median %.3f  90 %% %.3f  max %.3f\n", t.leadsS.front(), at(0.1),
              at(0.5), at(0.9), t.leadsS.back());
  const double edges[] = {0.1, 0.25, 0.5, 1.0, 1.5, 2.0};
  std::printf("  lead histogram:");
  double low = 0;
  for (const double high : edges) {
    const long n = std::count_if(t.leadsS.begin(), t.leadsS.end(), [&](double s) { return s > low && s <= high; });
    std::printf("  (%.2f, %.2f] %ld", low, high, n);
    low = high;
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState();
  const std::string folder = argc > 1 ? argv[1] : VYR_DEFAULT_CORPUS;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    std::fprintf(stderr, "page_turns_bench: %s is not a folder\n", folder.c_str());
    return 2;
  }
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());

  PlayerSession session(new VirtualClock);  // the karaoke engine listens to an engine
  session.StartKaraoke(nullptr);
  KarEngine& kar = *session.Karaoke();
  const int16_t percents[] = {100, 50};
  Tally tallies[2];
  long songs = 0, withTurns = 0;
  for (const std::string& path : paths) {
    OpenedSong opened = OpenSongToPlay(path.c_str());  // as the players open songs: faults are refused
    if (!opened.song) continue;
    KarTitles titles;
    if (!kar.Preload(opened.song.get(), titles)) continue;
    ++songs;
    const std::vector<PageTurn>& turns = kar.GetPageTurns().All();
    if (!turns.empty()) ++withTurns;
    for (int i = 0; i < 2; ++i) {
      const int16_t percent = percents[i];
      Tally& t = tallies[i];
      for (const PageTurn& turn : turns) {
        ++t.turns;
        const int64_t leadNs = turn.firstNs - PageTurns::TurnNs(turn, percent);
        if (leadNs <= 0) continue;
        ++t.ahead;
        const int64_t wholeNs = std::min(turn.beatNs, kPageTurnMaxLeadNs * percent / 100);
        (leadNs == wholeNs ? t.fullLead : t.halfGap)++;
        t.leadsS.push_back(double(leadNs) * 100 / percent / 1e9);
      }
    }
    kar.Clear();
  }
  std::printf("%zu files, %ld with lyrics, %ld shown a paragraph at a time with page turns\n", paths.size(), songs,
              withTurns);
  std::printf("Before: every page turned as the next paragraph's first syllable was sung (lead 0).\n");
  for (int i = 0; i < 2; ++i) Report(percents[i], tallies[i]);
  session.Close();
  return 0;
}
