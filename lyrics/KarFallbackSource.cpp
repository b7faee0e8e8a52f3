#include "lyrics/KarFallbackSource.h"

#include <algorithm>
#include <string_view>

#include "lyrics/KarLayer.h"
#include "lyrics/KarLineBreaker.h"
#include "lyrics/KarTextEvent.h"
#include "lyrics/SongTracks.h"
#include "song/TrackCursor.h"

namespace {

constexpr unsigned char kTextType = 0x01;
constexpr unsigned char kLyricType = 0x05;
constexpr unsigned char kLF = 10;
constexpr unsigned char kCR = 13;
constexpr char kParagraphMark = '\\';
constexpr char kLineMark = '/';

bool IsInfoLine(const unsigned char* text, int16_t n) { return n >= 1 && text[0] == '@'; }

// Whether the event is one of the words of a source of this kind. Texts are
// read by the karaoke track builder's own rule.
bool IsWordEvent(const MEvent& e, KarSource kind, const unsigned char** text, int16_t* n) {
  unsigned char type;
  if (!GetKarTextEvent(e, &type, text, n)) return false;
  // Information lines are never sung, whatever their type.
  if (IsInfoLine(*text, *n)) return false;
  if (kind == KarSource::kLyricEvents) return type == kLyricType;
  return kind == KarSource::kTextEvents && type == kTextType;
}

// The events of each source kind in the track, in one pass over it. Text events
// count only on a track where some begin with a karaoke mark: without one they
// are remarks (credits, notes on the recording, test instructions), not words to
// sing.
struct WordCounts {
  int32_t lyric = 0;
  int32_t text = 0;
};

WordCounts CountWordEvents(const IndTrack& track) {
  WordCounts counts;
  bool marked = false;
  for (TextEventCursor c(track); !c.AtEnd(); c.Next()) {
    const unsigned char* text;
    int16_t n;
    // Blank events are no words: only those with a letter count.
    if (IsWordEvent(c.Event(), KarSource::kLyricEvents, &text, &n)) {
      counts.lyric += CountLetters(text, n) > 0;
    } else if (IsWordEvent(c.Event(), KarSource::kTextEvents, &text, &n)) {
      counts.text += CountLetters(text, n) > 0;
      if (n >= 1 && (text[0] == kParagraphMark || text[0] == kLineMark)) marked = true;
    }
  }
  if (!marked) counts.text = 0;
  return counts;
}

// Ticks of a beat: a quarter note, or half a second for a time-code division.
int32_t TicksPerBeat(int32_t division) {
  if (division > 0) return division;
  const int32_t framesPerSecond = -static_cast<int8_t>((division >> 8) & 0xFF);
  const int32_t ticksPerFrame = division & 0xFF;
  return std::max(1, framesPerSecond * ticksPerFrame / 2);
}

// Blanks and line ends that follow a syllable are added to it up to this size:
// a long run of empty events cannot make one syllable longer than a record
// can carry.
constexpr size_t kMaxSyllableBytes = 255;

void AddToSyllable(std::string& syllable, std::string_view more) {
  syllable.append(more.substr(0, kMaxSyllableBytes - std::min(kMaxSyllableBytes, syllable.size())));
}

bool HasVisible(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c != ' ' && c != kLineMark; });
}

// Turns the events' bytes into syllables in the karaoke convention.
class SyllableWriter {
 public:
  void Event(int32_t date, const unsigned char* text, int16_t n) {
    for (int16_t i = 0; i < n; ++i) {
      const unsigned char c = text[i];
      if (c == kLF || c == kParagraphMark) {
        Flush(date);
        ParagraphEnd();
      } else if (c == kCR || c == kLineMark) {
        if (!mCur.empty()) mCur += kLineMark;
        else LineEnd();
      } else if (c >= 0x20 && c != 0x7F) {
        mCur += static_cast<char>(c);  // one event holds at most 127 bytes
      }
    }
    Flush(date);
  }

  std::vector<KarSyllable> Take() { return std::move(mOut); }

 private:
  void Flush(int32_t date) {
    if (mCur.empty()) return;
    if (!HasVisible(mCur)) {
      // Blanks and line ends alone belong to the syllable before them.
      if (!mParagraphPending && !mOut.empty()) AddToSyllable(mOut.back().text, mCur);
    } else {
      mOut.push_back({date, mParagraphPending ? kParagraphMark + mCur : mCur});
      mParagraphPending = false;
    }
    mCur.clear();
  }
  void LineEnd() {
    // A paragraph's start is a line's start already.
    if (!mParagraphPending && !mOut.empty()) AddToSyllable(mOut.back().text, "/");
  }
  void ParagraphEnd() {
    mParagraphPending = true;
    if (mOut.empty()) return;
    std::string& last = mOut.back().text;
    while (!last.empty() && last.back() == kLineMark) last.pop_back();
  }

  std::vector<KarSyllable> mOut;
  std::string mCur;
  bool mParagraphPending = true;  // the first syllable opens a paragraph
};

// The syllable's words without its marks: a leading '\', trailing '/'.
std::string_view Words(const std::string& s) {
  std::string_view v = s;
  if (!v.empty() && v.front() == kParagraphMark) v.remove_prefix(1);
  while (!v.empty() && v.back() == kLineMark) v.remove_suffix(1);
  return v;
}

// Characters of a syllable's words, blanks left out; a byte that continues a
// UTF-8 character is no character of its own.
int32_t CharsOf(std::string_view w) {
  return static_cast<int32_t>(std::count_if(w.begin(), w.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return c != ' ' && (b < 0x80 || b >= 0xC0);
  }));
}

// Some files give each letter an event of its own, a space before the first
// letter of each word: their share of spaced events is one in the length of a
// word, however long the song.
bool OneLetterPerEvent(const std::vector<KarSyllable>& syllables) {
  const auto single = std::count_if(syllables.begin(), syllables.end(),
                                    [](const KarSyllable& s) { return CharsOf(Words(s.text)) == 1; });
  const auto leadingSpace = std::count_if(syllables.begin(), syllables.end(), [](const KarSyllable& s) {
    const std::string_view w = Words(s.text);
    return !w.empty() && w.front() == ' ';
  });
  return single * 4 >= static_cast<std::ptrdiff_t>(syllables.size()) * 3 && leadingSpace > 0;
}

// LilyPond and some editors write one word or hyphenated syllable per event and
// leave the spaces out. Where words carry their spaces, most syllables that end
// a word show one; a stray one among hundreds does not count.
void SpaceOutWords(std::vector<KarSyllable>& syllables) {
  const auto spaced = std::count_if(syllables.begin(), syllables.end(), [](const KarSyllable& s) {
    const std::string_view w = Words(s.text);
    return !w.empty() && (w.front() == ' ' || w.back() == ' ');
  });
  if (spaced * 8 >= static_cast<std::ptrdiff_t>(syllables.size()) || OneLetterPerEvent(syllables)) return;
  for (size_t i = 0; i + 1 < syllables.size(); ++i) {
    std::string& text = syllables[i].text;
    if (text.back() == kLineMark || text.back() == '-' || syllables[i + 1].text.front() == kParagraphMark)
      continue;
    text += ' ';
  }
}

bool HasLineMarks(const std::vector<KarSyllable>& syllables) {
  for (size_t i = 0; i < syllables.size(); ++i) {
    const std::string& text = syllables[i].text;
    if ((i > 0 && text.front() == kParagraphMark) || text.find(kLineMark) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

const char* KarSourceName(KarSource source) {
  switch (source) {
    case KarSource::kKar:
      return "kar";
    case KarSource::kLyricEvents:
      return "lyric-events";
    case KarSource::kTextEvents:
      return "text-events";
    case KarSource::kNone:
      break;
  }
  return nullptr;
}

KarFallback FindFallbackSource(const SongTracks& song) {
  // Lyric events win over text events; among tracks, the most events, the first on a tie.
  KarFallback lyric, text;
  WordCounts best{kMinFallbackEvents - 1, kMinFallbackEvents - 1};
  for (int16_t i = 0; i < song.GetNumTracks(); ++i) {
    IndTrack* track = song.GetTrack(i);
    if (track == song.mKarVirtualTrack) continue;
    const WordCounts counts = CountWordEvents(*track);
    if (counts.lyric > best.lyric) {
      best.lyric = counts.lyric;
      lyric = {track, KarSource::kLyricEvents};
    }
    if (counts.text > best.text) {
      best.text = counts.text;
      text = {track, KarSource::kTextEvents};
    }
  }
  return lyric.track ? lyric : text;
}

std::vector<KarSyllable> FallbackSyllables(const KarFallback& source, int32_t division) {
  const IndTrack* track = source.track;
  const KarSource kind = source.kind;
  if (!track || (kind != KarSource::kLyricEvents && kind != KarSource::kTextEvents)) return {};
  std::vector<int32_t> sungDates;
  for (TextEventCursor c(*track); !c.AtEnd(); c.Next()) {
    const MEvent& e = c.Event();
    const unsigned char* text;
    int16_t n;
    if (IsWordEvent(e, kind, &text, &n) && IsSungText(text, n)) sungDates.push_back(int32_t{e.mDate});  // a copy: the field is packed
  }
  KarVerseFilter verses(TwoVersesAtOnce(sungDates));
  SyllableWriter writer;
  for (TextEventCursor c(*track); !c.AtEnd(); c.Next()) {
    const MEvent& e = c.Event();
    const unsigned char* text;
    int16_t n;
    if (IsWordEvent(e, kind, &text, &n) && verses.Keep(e.mDate, text, n)) writer.Event(e.mDate, text, n);
  }
  std::vector<KarSyllable> syllables = writer.Take();
  SpaceOutWords(syllables);
  if (!HasLineMarks(syllables)) BreakUnmarkedLines(syllables, TicksPerBeat(division));
  return syllables;
}
