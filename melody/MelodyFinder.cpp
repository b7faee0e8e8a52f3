#include "melody/MelodyFinder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>

#include "song/TempoMap.h"
#include "song/TrackCursor.h"

namespace {

constexpr int16_t kDrumChannel = 9;
constexpr int kChannels = 16;
// A singer's range, roughly E2 to C6: a channel far outside it is no voice.
constexpr uint8_t kLowestSung = 40, kHighestSung = 84;
// Below this share of syllables with a note, a channel does not follow the words.
constexpr double kLeastMatched = 0.3;
// Scores apart by this much or more are told apart with full confidence.
constexpr double kClearMargin = 0.15;

struct ChannelNoteSet {
  std::vector<MelodyNote> notes;
  std::map<int16_t, int32_t> notesPerTrack;
};

// Every note of every channel, with the track each came from.
std::array<ChannelNoteSet, kChannels> AllNotes(const IndSong& song) {
  std::array<ChannelNoteSet, kChannels> sets;
  const TempoMap map(song);
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track || track == song.mKarVirtualTrack) continue;
    // Sounding notes of the track by channel and key: indexes into the set's notes.
    std::array<std::array<std::vector<std::size_t>, 128>, kChannels> sounding;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      const int kind = e.mStatus & 0xF0;
      if ((kind != 0x90 && kind != 0x80) || e.mDataLen < 2) continue;
      const int ch = e.mStatus & 0x0F;
      const uint8_t key = e.DataPtr()[0] & 0x7F;
      ChannelNoteSet& set = sets[static_cast<std::size_t>(ch)];
      std::vector<std::size_t>& on = sounding[static_cast<std::size_t>(ch)][key];
      if (kind == 0x90 && e.DataPtr()[1] != 0) {
        on.push_back(set.notes.size());
        set.notes.push_back({e.mDate, -1, map.NsAt(e.mDate), 0, key});
        ++set.notesPerTrack[t];
      } else if (!on.empty()) {  // the earliest sounding note of the key ends
        MelodyNote& n = set.notes[on.front()];
        n.endDate = e.mDate;
        n.endNs = map.NsAt(e.mDate);
        on.erase(on.begin());
      }
    }
  }
  const int32_t last = song.GetLastDate();
  for (ChannelNoteSet& set : sets) {
    for (MelodyNote& n : set.notes)
      if (n.endDate < 0) {
        n.endDate = last;
        n.endNs = map.NsAt(last);
      }
    std::stable_sort(set.notes.begin(), set.notes.end(),
                     [](const MelodyNote& a, const MelodyNote& b) { return a.date < b.date; });
  }
  return sets;
}

// Whether some value of sorted lies within window of ns.
bool Near(const std::vector<int64_t>& sorted, int64_t ns) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), ns - kMelodyWindowNs);
  return it != sorted.end() && *it <= ns + kMelodyWindowNs;
}

MelodyCandidate Score(int16_t channel, const ChannelNoteSet& set, const IndSong& song,
                      const std::vector<int64_t>& syllableNs) {
  MelodyCandidate c;
  c.channel = channel;
  c.track = std::max_element(set.notesPerTrack.begin(), set.notesPerTrack.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  const std::vector<MelodyNote>& notes = set.notes;
  std::vector<int64_t> starts;
  for (const MelodyNote& n : notes)
    if (starts.empty() || starts.back() != n.ns) starts.push_back(n.ns);  // a chord starts once
  int32_t matched = 0;
  for (int64_t ns : syllableNs) matched += Near(starts, ns);
  c.syllablesMatched = double(matched) / double(syllableNs.size());
  matched = 0;
  for (int64_t ns : starts) matched += Near(syllableNs, ns);
  c.notesMatched = double(matched) / double(starts.size());

  // Legato overlaps of up to a 32nd note still count as one voice.
  const int32_t overlap = std::max<int32_t>(1, song.GetDivision() / 8);
  int32_t alone = 0, inRange = 0, sounding = -1;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const bool chord = (i > 0 && notes[i - 1].date == notes[i].date) ||
                       (i + 1 < notes.size() && notes[i + 1].date == notes[i].date);
    alone += !chord && sounding <= notes[i].date + overlap;
    sounding = std::max(sounding, notes[i].endDate);
    inRange += notes[i].key >= kLowestSung && notes[i].key <= kHighestSung;
  }
  c.monophony = double(alone) / double(notes.size());
  c.inVoiceRange = double(inRange) / double(notes.size());
  const IndTrack* track = song.GetTrack(c.track);
  c.namedMelody = track && IsMelodyTrackName(track->GetName().View());
  c.score = std::min(1.0, 0.5 * c.syllablesMatched + 0.2 * c.notesMatched + 0.15 * c.monophony +
                              0.05 * c.inVoiceRange + (c.namedMelody ? 0.1 : 0.0));
  return c;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace

bool IsMelodyTrackName(std::string_view name) {
  // ASCII words in any case; Cyrillic ones in UTF-8 and Windows-1251, capital or not.
  static constexpr std::string_view kWords[] = {
      "melod", "vocal", "voice", "voce", "voix", "gesang", "singer", "lead vox",
      "\xD0\xBC\xD0\xB5\xD0\xBB\xD0\xBE\xD0\xB4", "\xD0\x9C\xD0\xB5\xD0\xBB\xD0\xBE\xD0\xB4",  // мелод Мелод
      "\xD0\xB2\xD0\xBE\xD0\xBA\xD0\xB0\xD0\xBB", "\xD0\x92\xD0\xBE\xD0\xBA\xD0\xB0\xD0\xBB",  // вокал Вокал
      "\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81", "\xD0\x93\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81",  // голос Голос
      "\xEC\xE5\xEB\xEE\xE4", "\xCC\xE5\xEB\xEE\xE4", "\xE2\xEE\xEA\xE0\xEB", "\xC2\xEE\xEA\xE0\xEB",
      "\xE3\xEE\xEB\xEE\xF1", "\xC3\xEE\xEB\xEE\xF1"};
  // Backing voices and choir sounds sing no words.
  static constexpr std::string_view kNotTheTune[] = {"back", "ooh", "aah", "choir"};
  const std::string lower = Lower(name);
  for (std::string_view word : kNotTheTune)
    if (lower.find(word) != std::string::npos) return false;
  for (std::string_view word : kWords)
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::vector<MelodyNote> ChannelNotes(const IndSong& song, int16_t channel) {
  if (channel < 0 || channel >= kChannels) return {};
  return std::move(AllNotes(song)[static_cast<std::size_t>(channel)].notes);
}

std::vector<MelodyCandidate> MelodyCandidates(const IndSong& song, const SungWords& words) {
  std::vector<MelodyCandidate> candidates;
  if (words.syllables.empty() || !tempo::IsUsableDivision(song.GetDivision())) return candidates;
  std::vector<int64_t> syllableNs;
  for (const SungSyllable& s : words.syllables) syllableNs.push_back(s.ns);
  std::sort(syllableNs.begin(), syllableNs.end());
  const std::array<ChannelNoteSet, kChannels> sets = AllNotes(song);
  for (int16_t ch = 0; ch < kChannels; ++ch)
    if (ch != kDrumChannel && !sets[static_cast<std::size_t>(ch)].notes.empty())
      candidates.push_back(Score(ch, sets[static_cast<std::size_t>(ch)], song, syllableNs));
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const MelodyCandidate& a, const MelodyCandidate& b) { return a.score > b.score; });
  return candidates;
}

std::optional<MelodyChoice> FindMelody(const IndSong& song, const SungWords& words) {
  const std::vector<MelodyCandidate> candidates = MelodyCandidates(song, words);
  if (candidates.empty() || candidates[0].syllablesMatched < kLeastMatched) return std::nullopt;
  const MelodyCandidate& best = candidates[0];
  const double margin = candidates.size() > 1 ? best.score - candidates[1].score : 1.0;
  // Two channels that follow the words alike (a doubled tune) leave the choice in doubt.
  const double separation = 0.5 + 0.5 * std::min(1.0, margin / kClearMargin);
  return MelodyChoice{best.channel, best.track, best.score * separation};
}

std::optional<MelodyChoice> FindMelody(const IndSong& song) { return FindMelody(song, SungWordsOf(song)); }
