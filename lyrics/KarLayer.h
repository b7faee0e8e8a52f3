#pragma once
// A layer of words in the karaoke file convention: which events of a track
// hold them. The karaoke track builder reads a layer by this one rule, writing
// the records and the lyrics text they point into in the same pass.
#include <cstdint>
#include <vector>

#include "lyrics/KarTextEvent.h"
#include "song/IndTrack.h"
#include "song/TrackCursor.h"

inline constexpr unsigned char kKarTextType = 0x01;
inline constexpr unsigned char kKarLyricType = 0x05;

enum class KarEvents : int16_t {
  kAfterInfoLine,      // every text event after the first information line, those lines left out
  kLyric,              // every Lyric event
  kTextAfterInfoLine,  // the Text events after the first information line, those lines left out
  kLyricAfterInfoLine,  // the Lyric events after the first information line, those lines left out
};

struct KarLayer {
  const IndTrack* track = nullptr;  // not owned; nil: no words
  KarEvents events = KarEvents::kLyric;
  /// Written in the karaoke convention: shown a paragraph at a time after the
  /// titles, the first sung syllable opening a paragraph whatever its mark.
  bool convention = false;
  /// Two verses sung at the same ticks: only the first sung syllable of each tick.
  bool firstVerseOnly = false;
};

/// Whether a text is sung: it holds more than blanks, line ends and marks.
bool IsSungText(const unsigned char* text, int16_t n);
/// The letters of a text: ASCII letters and every byte above ASCII (the
/// letters of other scripts, in whatever encoding).
int32_t CountLetters(const unsigned char* text, int16_t n);

/// Whether sung syllables at these dates (in order) are two verses at once:
/// a third of the ticks or more hold exactly two, few hold more.
bool TwoVersesAtOnce(const std::vector<int32_t>& sungDates);

/// Drops the sung syllables of the second verse: each after the first at the
/// same tick. Keeps everything when not active.
class KarVerseFilter {
 public:
  explicit KarVerseFilter(bool active) : mActive(active) {}
  bool Keep(int32_t date, const unsigned char* text, int16_t n);

 private:
  bool mActive;
  bool mSung = false;
  int32_t mLastSungDate = 0;
};

/// Where the convention opens the first paragraph: before the first sung
/// syllable, unless a '\' came first.
class KarFirstParagraph {
 public:
  explicit KarFirstParagraph(bool convention) : mPending(convention) {}
  /// True when a '\' goes before this lyric, which does not begin with one.
  bool OpensBefore(const unsigned char* text, int16_t n);

 private:
  bool mPending;
};

/// Calls use(date, text, n) for each lyric of the layer, in order. Texts are
/// read by GetKarTextEvent.
template <class Use>
void ForEachKarLyric(const KarLayer& layer, Use use) {
  if (!layer.track) return;
  bool collecting = layer.events == KarEvents::kLyric;
  KarVerseFilter verses(layer.firstVerseOnly);
  for (TextEventCursor c(*layer.track); !c.AtEnd(); c.Next()) {
    const MEvent& e = c.Event();
    unsigned char type;
    const unsigned char* text;
    int16_t n;
    if (!GetKarTextEvent(e, &type, &text, &n)) continue;
    // Information lines are never sung, whatever their type.
    const bool infoLine = n >= 1 && text[0] == '@';
    if (layer.events == KarEvents::kLyric) {
      if (type != kKarLyricType || infoLine) continue;
    } else {
      if (!collecting) {
        collecting = infoLine;  // nothing before the first information line, nor that line itself
        continue;
      }
      if (infoLine || (layer.events == KarEvents::kTextAfterInfoLine && type != kKarTextType) ||
          (layer.events == KarEvents::kLyricAfterInfoLine && type != kKarLyricType))
        continue;
    }
    if (verses.Keep(e.mDate, text, n)) use(e.mDate, text, n);
  }
}

/// The layer with firstVerseOnly set when its sung syllables are two verses at once.
KarLayer WithVersesChecked(KarLayer layer);
/// The letters of the layer's sung syllables.
int32_t LayerLetters(const KarLayer& layer);
/// Whether some lyric of the layer begins with a paragraph or line mark.
bool LayerHasMarks(const KarLayer& layer);
/// What the word choice weighs of a layer.
struct LayerMeasure {
  int32_t letters = 0;        // LayerLetters
  int32_t lettered = 0;       // lyrics holding a letter
  int32_t oneLetter = 0;      // lyrics holding exactly one letter (one character of UTF-8)
  bool marked = false;        // LayerHasMarks
  /// Three in four lettered lyrics hold one letter: the words spelt out.
  bool LetterPerEvent() const { return lettered > 0 && oneLetter * 4 >= lettered * 3; }
};
/// The measures of the layer's sung lyrics.
LayerMeasure MeasureLayer(const KarLayer& layer);
