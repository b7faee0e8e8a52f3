/*
 * Scores a sung voice against a melody in slots of one voice frame each. The constructor fixes
 * which line and key each slot has; a slot at line -1 is not scored. Add walks the slots forward
 * as frames arrive, so frames must come in time order; Count books a slot into both its line's
 * tally and the song's, and Finish books the rest. AddAfterMove restarts the walk elsewhere, and
 * Uncount first withdraws what a slot held.
 */
#include "scoring/SongScore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kSlotNs = PitchTracker::kFrameMs * 1'000'000LL;
constexpr double kFullCreditCents = 100;
constexpr double kNoCreditCents = 120;

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Rounds up, for starts and ends alike, so a note ending where the next begins shares no slot with
// it: 25 ms gives slot 3 for both.
int64_t SlotAtOrAfter(int64_t ns) { return ns <= 0 ? 0 : (ns + kSlotNs - 1) / kSlotNs; }

}  // namespace

// Octaves are forgiven: 71.5 against key 60 is 1150 cents, folded to 50, full credit. Between the
// two limits credit falls linearly, so 110 cents off earns 0.5.
double PitchCredit(double pitch, int key) {
  double cents = std::fmod(std::fabs(pitch - key) * 100, 1200);
  cents = std::min(cents, 1200 - cents);
  if (cents <= kFullCreditCents) return 1;
  if (cents >= kNoCreditCents) return 0;
  return (kNoCreditCents - cents) / (kNoCreditCents - kFullCreditCents);
}

std::optional<int> ScoreKeeper::Tally::Score() const {
  if (noteSlots == 0) return std::nullopt;
  // Dividing by at least half the note slots keeps a few good notes from scoring high: 20 perfect
  // slots of 100 give 100 * 20 / 50 = 40.
  const double counted = std::max(static_cast<double>(voicedSlots), noteSlots / 2.0);
  return static_cast<int>(std::lround(100 * credit / counted));
}

ScoreKeeper::ScoreKeeper(const SungWords& words, const std::vector<MelodyNote>& melody, const ScoreOptions& options)
    : mLatencyNs(static_cast<int64_t>(options.latencyMs) * 1'000'000) {
  std::vector<int64_t> lineStarts;  // ns of each line's first syllable
  for (std::size_t i = 0; i < words.syllables.size(); ++i) {
    const SungSyllable& s = words.syllables[i];
    if (i == 0 || s.lineStart) {
      mTexts.push_back(s.text);
      lineStarts.push_back(s.ns);
    } else {
      mTexts.back() += s.text;
    }
  }
  for (std::string& text : mTexts) text = TrimEnd(std::move(text));
  mLines.resize(mTexts.size());
  // The slot tables stay empty, so later frames count for nothing.
  if (mTexts.empty()) return;

  // Each note belongs to the line it starts in (a note leads its syllable by
  // up to the melody window); the tune before the words and after the last
  // syllable is not sung, so it is not scored.
  const int64_t lastSyllableNs = words.syllables.back().ns;
  int64_t endSlot = 0;
  std::vector<int> noteLine(melody.size(), -1);
  for (std::size_t n = 0; n < melody.size(); ++n) {
    // Shifting the start by the window lets a note slightly ahead of a line's first syllable fall
    // in that line, not the one before.
    const int64_t start = melody[n].ns + kMelodyWindowNs;
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), start);
    if (after == lineStarts.begin()) continue;
    if (after == lineStarts.end() && melody[n].ns > lastSyllableNs + kMelodyWindowNs) continue;
    noteLine[n] = static_cast<int>(after - lineStarts.begin()) - 1;
    endSlot = std::max(endSlot, SlotAtOrAfter(melody[n].endNs));
  }

  // The note sounding in each slot: the one started last, as a singer follows it.
  mLineAt.assign(static_cast<std::size_t>(endSlot), -1);
  mKeyAt.assign(static_cast<std::size_t>(endSlot), 0);
  mHeardAt.assign(static_cast<std::size_t>(endSlot), -1);
  for (std::size_t n = 0; n < melody.size(); ++n) {
    if (noteLine[n] < 0) continue;
    const int64_t last = std::min(endSlot, SlotAtOrAfter(melody[n].endNs));
    for (int64_t k = SlotAtOrAfter(melody[n].ns); k < last; ++k) {
      mLineAt[static_cast<std::size_t>(k)] = noteLine[n];
      mKeyAt[static_cast<std::size_t>(k)] = static_cast<int16_t>(melody[n].key + options.key);
    }
  }
}

void ScoreKeeper::Count(std::size_t slot, float pitch) {
  if (mLineAt[slot] < 0) return;
  Uncount(slot);  // sung again after the song moved back: the new take counts
  // Zero means counted but unvoiced; -1 is kept for slots not counted, which Uncount relies on.
  mHeardAt[slot] = std::max(pitch, 0.0f);
  Tally& line = mLines[static_cast<std::size_t>(mLineAt[slot])];
  ++line.noteSlots;
  ++mSong.noteSlots;
  if (pitch <= 0) return;
  const double credit = PitchCredit(pitch, mKeyAt[slot]);
  ++line.voicedSlots;
  ++mSong.voicedSlots;
  line.credit += credit;
  mSong.credit += credit;
}

void ScoreKeeper::Uncount(std::size_t slot) {
  const float pitch = mHeardAt[slot];
  if (pitch < 0) return;
  mHeardAt[slot] = -1;
  Tally& line = mLines[static_cast<std::size_t>(mLineAt[slot])];
  --line.noteSlots;
  --mSong.noteSlots;
  if (pitch <= 0) return;
  // Keys stay fixed after construction, so this recomputes exactly the credit that Count added.
  const double credit = PitchCredit(pitch, mKeyAt[slot]);
  --line.voicedSlots;
  --mSong.voicedSlots;
  line.credit -= credit;
  mSong.credit -= credit;
}

std::optional<std::size_t> ScoreKeeper::SlotOf(int64_t frameNs) const {
  const int64_t ns = frameNs - mLatencyNs;
  // Without this check, division truncating towards zero would put times before the song, such as
  // -12 ms, into slot 0. Otherwise the nearest slot is taken: 14 ms gives 1, 16 ms gives 2.
  if (ns < -kSlotNs / 2) return std::nullopt;
  return static_cast<std::size_t>((ns + kSlotNs / 2) / kSlotNs);
}

void ScoreKeeper::Add(const VoiceFrame& frame) {
  const std::optional<std::size_t> slot = SlotOf(frame.ns);
  if (!slot || *slot < mNext) return;  // a second frame in one slot: the first counts
  // Slots passed over without a frame count as unvoiced.
  for (; mNext < *slot && mNext < mLineAt.size(); ++mNext) Count(mNext, 0);
  if (mNext < mLineAt.size()) Count(mNext++, frame.pitch);
}

void ScoreKeeper::AddAfterMove(const VoiceFrame& frame) {
  const std::optional<std::size_t> slot = SlotOf(frame.ns);
  if (!slot) return;
  // Unlike Add, this leaves the slots jumped over as they were, and may go backwards.
  mNext = *slot;
  if (mNext < mLineAt.size()) Count(mNext++, frame.pitch);
}

void ScoreKeeper::Finish() {
  for (; mNext < mLineAt.size(); ++mNext) Count(mNext, 0);
}

SongScore ScoreKeeper::Result() const {
  SongScore result;
  for (std::size_t i = 0; i < mTexts.size(); ++i) result.lines.push_back({mTexts[i], mLines[i].Score()});
  result.score = mSong.Score().value_or(0);
  return result;
}

SongScore ScoreVoice(const SungWords& words, const std::vector<MelodyNote>& melody,
                     const std::vector<VoiceFrame>& voice, const ScoreOptions& options) {
  ScoreKeeper keeper(words, melody, options);
  for (const VoiceFrame& frame : voice) keeper.Add(frame);
  keeper.Finish();
  return keeper.Result();
}
