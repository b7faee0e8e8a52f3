/*
 * Decides which lyrics count as sung and measures a layer by them. One pass of ForEachKarLyric
 * feeds each measure, so the layer's own filters apply before anything is counted. Verse detection
 * gathers the dates of sung lyrics and looks at how many share a tick; its verdict, kept in
 * firstVerseOnly, makes later passes drop the second verse.
 */
#include "lyrics/KarLayer.h"

#include <cctype>

#include "lyrics/TextEncoding.h"

namespace {

bool IsMarkOrBlank(unsigned char c) { return c == ' ' || c == '/' || c == '\\' || c == '\r' || c == '\n' || c < 0x20; }

}  // namespace

bool IsSungText(const unsigned char* text, int16_t n) {
  for (int16_t i = 0; i < n; ++i)
    if (!IsMarkOrBlank(text[i])) return true;
  return false;
}

int32_t CountLetters(const unsigned char* text, int16_t n) {
  int32_t letters = 0;
  for (int16_t i = 0; i < n; ++i)
    if (text[i] >= 0x80 || std::isalpha(text[i])) ++letters;
  return letters;
}

bool TwoVersesAtOnce(const std::vector<int32_t>& sungDates) {
  int32_t ticks = 0, pairs = 0, crowds = 0;
  // Only neighbours are compared, so equal dates must stand together.
  for (size_t i = 0; i < sungDates.size();) {
    size_t j = i + 1;
    while (j < sungDates.size() && sungDates[j] == sungDates[i]) ++j;
    ++ticks;
    if (j - i == 2) ++pairs;
    if (j - i > 2) ++crowds;
    i = j;
  }
  // A syllable sung by two voices now and then is not a second verse; letters
  // written one per event at one tick come three and more at a time.
  constexpr int32_t kMinTicks = 8;
  // With 12 ticks, 4 pairs and 1 crowd pass (12 >= 12, 10 < 12); a second crowd fails (20).
  return ticks >= kMinTicks && pairs * 3 >= ticks && crowds * 10 < ticks;
}

bool KarVerseFilter::Keep(int32_t date, const unsigned char* text, int16_t n) {
  if (!mActive || !IsSungText(text, n)) return true;
  // mSung lets a first syllable at tick 0 through, since mLastSungDate starts at 0.
  if (mSung && date == mLastSungDate) return false;
  mSung = true;
  mLastSungDate = date;
  return true;
}

bool KarFirstParagraph::OpensBefore(const unsigned char* text, int16_t n) {
  if (!mPending) return false;
  if (n >= 1 && text[0] == '\\') {
    mPending = false;  // the file opens it
    return false;
  }
  if (!IsSungText(text, n)) return false;
  mPending = false;
  return true;
}

KarLayer WithVersesChecked(KarLayer layer) {
  // Cleared before the pass: a set flag would leave one syllable per tick and hide the pairs.
  layer.firstVerseOnly = false;
  std::vector<int32_t> sungDates;
  ForEachKarLyric(layer, [&](int32_t date, const unsigned char* text, int16_t n) {
    if (IsSungText(text, n)) sungDates.push_back(date);
  });
  layer.firstVerseOnly = TwoVersesAtOnce(sungDates);
  return layer;
}

int32_t LayerLetters(const KarLayer& layer) { return MeasureLayer(layer).letters; }

bool LayerHasMarks(const KarLayer& layer) { return MeasureLayer(layer).marked; }

LayerMeasure MeasureLayer(const KarLayer& layer) {
  LayerMeasure m;
  ForEachKarLyric(layer, [&](int32_t, const unsigned char* text, int16_t n) {
    // Tested before the sung check, so a lone mark counts too.
    if (n >= 1 && (text[0] == '\\' || text[0] == '/')) m.marked = true;
    if (!IsSungText(text, n)) return;
    int32_t letters = CountLetters(text, n);
    m.letters += letters;
    if (letters == 0) return;
    ++m.lettered;
    // A letter of another script takes two bytes in UTF-8.
    if (letters == 2 && IsValidUtf8(reinterpret_cast<const char*>(text), n)) {
      // A two-byte character counted 2 letters; less its one continuation byte it is 1, while "ab"
      // stays 2.
      int32_t continuations = 0;
      for (int16_t i = 0; i < n; ++i) continuations += (text[i] & 0xC0) == 0x80;
      letters -= continuations;
    }
    if (letters == 1) ++m.oneLetter;
  });
  return m;
}
