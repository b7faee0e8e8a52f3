#include "scoring/SongScore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kSlotNs = PitchTracker::kFrameMs * 1'000'000LL;
constexpr double kFullCreditCents = 100;
constexpr double kNoCreditCents = 120;

struct Tally {
  int64_t noteSlots = 0;    // 10 ms slots with a melody note sounding
  int64_t voicedSlots = 0;  // of those, the ones the voice sang in
  double credit = 0;

  std::optional<int> Score() const {
    if (noteSlots == 0) return std::nullopt;
    const double counted = std::max(static_cast<double>(voicedSlots), noteSlots / 2.0);
    return static_cast<int>(std::lround(100 * credit / counted));
  }
};

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

int64_t SlotAtOrAfter(int64_t ns) { return ns <= 0 ? 0 : (ns + kSlotNs - 1) / kSlotNs; }

}  // namespace

double PitchCredit(double pitch, int key) {
  double cents = std::fmod(std::fabs(pitch - key) * 100, 1200);
  cents = std::min(cents, 1200 - cents);
  if (cents <= kFullCreditCents) return 1;
  if (cents >= kNoCreditCents) return 0;
  return (kNoCreditCents - cents) / (kNoCreditCents - kFullCreditCents);
}

SongScore ScoreVoice(const SungWords& words, const std::vector<MelodyNote>& melody,
                     const std::vector<VoiceFrame>& voice, const ScoreOptions& options) {
  SongScore result;
  std::vector<int64_t> lineStarts;  // ns of each line's first syllable
  for (std::size_t i = 0; i < words.syllables.size(); ++i) {
    const SungSyllable& s = words.syllables[i];
    if (i == 0 || s.lineStart) {
      result.lines.push_back({s.text, std::nullopt});
      lineStarts.push_back(s.ns);
    } else {
      result.lines.back().text += s.text;
    }
  }
  for (LineScore& line : result.lines) line.text = TrimEnd(std::move(line.text));
  if (result.lines.empty()) return result;

  // Each note belongs to the line it starts in (a note leads its syllable by
  // up to the melody window); the tune before the words and after the last
  // syllable is not sung, so it is not scored.
  const int64_t lastSyllableNs = words.syllables.back().ns;
  int64_t endSlot = 0;
  std::vector<int> noteLine(melody.size(), -1);
  for (std::size_t n = 0; n < melody.size(); ++n) {
    const int64_t start = melody[n].ns + kMelodyWindowNs;
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), start);
    if (after == lineStarts.begin()) continue;
    if (after == lineStarts.end() && melody[n].ns > lastSyllableNs + kMelodyWindowNs) continue;
    noteLine[n] = static_cast<int>(after - lineStarts.begin()) - 1;
    endSlot = std::max(endSlot, SlotAtOrAfter(melody[n].endNs));
  }

  // The note sounding in each slot: the one started last, as a singer follows it.
  std::vector<int> noteAt(static_cast<std::size_t>(endSlot), -1);
  for (std::size_t n = 0; n < melody.size(); ++n) {
    if (noteLine[n] < 0) continue;
    const int64_t last = std::min(endSlot, SlotAtOrAfter(melody[n].endNs));
    for (int64_t k = SlotAtOrAfter(melody[n].ns); k < last; ++k) noteAt[static_cast<std::size_t>(k)] = static_cast<int>(n);
  }
  std::vector<float> pitchAt(noteAt.size(), 0.0f);
  const int64_t latencyNs = static_cast<int64_t>(options.latencyMs) * 1'000'000;
  for (const VoiceFrame& frame : voice) {
    const int64_t ns = frame.ns - latencyNs;
    if (ns < -kSlotNs / 2) continue;
    const int64_t k = (ns + kSlotNs / 2) / kSlotNs;
    if (k >= endSlot) break;
    pitchAt[static_cast<std::size_t>(k)] = frame.pitch;
  }

  std::vector<Tally> lines(result.lines.size());
  Tally song;
  for (std::size_t k = 0; k < noteAt.size(); ++k) {
    if (noteAt[k] < 0) continue;
    const int n = noteAt[k];
    Tally& line = lines[static_cast<std::size_t>(noteLine[static_cast<std::size_t>(n)])];
    ++line.noteSlots;
    ++song.noteSlots;
    if (pitchAt[k] <= 0) continue;
    const double credit = PitchCredit(pitchAt[k], melody[static_cast<std::size_t>(n)].key + options.key);
    ++line.voicedSlots;
    ++song.voicedSlots;
    line.credit += credit;
    song.credit += credit;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) result.lines[i].score = lines[i].Score();
  result.score = song.Score().value_or(0);
  return result;
}
