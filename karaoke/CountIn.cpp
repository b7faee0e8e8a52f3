/*
 * Works out the beats to count before the first syllable and after long silences, then tells which
 * beat is current at a given time. The constructor steps back from each such syllable one beat at
 * a time, through the sorted time signatures and the tempo map. The lookups only search the
 * finished list, so they rely on syllables given in date order.
 */
#include "karaoke/CountIn.h"

#include <algorithm>

#include "midi/MidiVocabulary.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"

namespace {
// A time-code division has no quarter note: its quarter is the default tempo's.
constexpr int64_t kTimeCodeQuarterNs = 500'000'000;

int32_t NoteValueAtTick(const std::vector<NoteValueAt>& values, int32_t tick) {
  const auto after = std::upper_bound(values.begin(), values.end(), tick,
                                      [](int32_t t, const NoteValueAt& v) { return t < v.tick; });
  return after == values.begin() ? 4 : std::prev(after)->noteValue;
}
}  // namespace

std::vector<NoteValueAt> NoteValuesOf(const IndSong& song) {
  std::vector<NoteValueAt> out;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track) continue;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      // Type, length byte, numerator, the note value's power of two.
      if (e.mStatus != 0xFF || e.mDataLen < 4 || e.DataPtr()[0] != kMetaTimeSignature) continue;
      const int power = e.DataPtr()[3];
      // Beyond a 64th note the value is nonsense: it keeps the one before.
      if (power <= 6) out.push_back({e.mDate, Power(2, power)});
    }
  }
  // Among signatures at one tick the one pushed last wins, as NoteValueAtTick takes the last entry
  // not after its tick.
  std::stable_sort(out.begin(), out.end(), [](const NoteValueAt& a, const NoteValueAt& b) { return a.tick < b.tick; });
  return out;
}

CountIns::CountIns(const std::vector<SungSyllable>& syllables, const TempoMap& times,
                   const std::vector<NoteValueAt>& noteValues, int32_t division) {
  for (size_t i = 0; i < syllables.size(); ++i) {
    const SungSyllable& s = syllables[i];
    // The earliest a beat may be counted: the second half of the silence
    // before, as the page turns (PageTurn.h).
    const int64_t lastSung = i > 0 ? syllables[i - 1].ns : -1;
    if (i > 0 && s.ns - lastSung < kCountInBreakNs) continue;
    // With the last syllable at 2 s and this one at 10 s, beats may start from 6 s.
    const int64_t room = std::max<int64_t>(lastSung, 0) + (s.ns - std::max<int64_t>(lastSung, 0)) / 2;
    CountIn in{s.date, s.ns, lastSung, {}};
    int32_t tick = s.date;
    int64_t ns = s.ns;
    for (int beat = 0; beat < kCountInBeats; ++beat) {
      // The beat lies before tick, so a signature dated exactly at tick does not apply to it yet.
      const int32_t noteValue = NoteValueAtTick(noteValues, tick - 1);
      if (division > 0) {
        // Division 480 with eighth notes gives 240 ticks; the minimum of 1 keeps tick moving back
        // when the quotient is 0.
        const int32_t beatTicks = std::max<int32_t>(1, division * 4 / noteValue);
        if (tick - beatTicks < 0) break;
        tick -= beatTicks;
        ns = times.NsAt(tick);
      } else {
        ns -= kTimeCodeQuarterNs * 4 / noteValue;
      }
      if (ns < room) break;
      in.beatNs.insert(in.beatNs.begin(), ns);
    }
    // StartNs reads the first beat, so a count-in without beats must not be stored.
    if (!in.beatNs.empty()) mCountIns.push_back(std::move(in));
  }
}

CountIns CountIns::Of(const IndSong& song, const SungWords& words) {
  return CountIns(words.syllables, TempoMap(song), NoteValuesOf(song), song.GetDivision());
}

std::optional<CountInNow> CountIns::At(int64_t ns) const {
  const auto next = std::upper_bound(mCountIns.begin(), mCountIns.end(), ns,
                                     [](int64_t t, const CountIn& c) { return t < c.firstNs; });
  if (next == mCountIns.end() || ns < next->StartNs()) return std::nullopt;
  const auto passed = std::upper_bound(next->beatNs.begin(), next->beatNs.end(), ns);
  // With beats at 7, 8 and 9 s, asking at 8 s finds one later beat and gives 2. The pointer is
  // into mCountIns and is valid only while that list is.
  return CountInNow{&*next, static_cast<int>(next->beatNs.end() - passed) + 1};
}

std::optional<int64_t> CountIns::NextChangeNs(int64_t ns) const {
  const auto next = std::upper_bound(mCountIns.begin(), mCountIns.end(), ns,
                                     [](int64_t t, const CountIn& c) { return t < c.firstNs; });
  if (next == mCountIns.end()) return std::nullopt;
  const auto beat = std::upper_bound(next->beatNs.begin(), next->beatNs.end(), ns);
  // Past the last beat, the next change is the count-in's end.
  return beat == next->beatNs.end() ? next->firstNs : *beat;
}
