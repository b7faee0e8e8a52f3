#include "melody/SungWords.h"

#include <algorithm>

#include "lyrics/KarLyrics.h"
#include "lyrics/LyricsEncoding.h"
#include "platform/UHandle.h"
#include "song/KaraokeRecord.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"

namespace {

// The karaoke convention's marks, which the window turns into screens and lines.
constexpr char kParagraphMark = '\\';
constexpr char kLineMark = '/';

bool BreaksLine(char c, bool marks) { return c == '\r' || c == '\n' || (marks && (c == kParagraphMark || c == kLineMark)); }

// The characters of bytes that a display shows, in UTF-8, a mark or line break
// read as nothing.
std::string Shown(const char* bytes, int32_t len, const TextDecoder& decoder, bool marks) {
  std::string out;
  ForEachChar(bytes, len, decoder, [&](int32_t i, int, char32_t c) {
    if (BreaksLine(bytes[i], marks) || c < 0x20 || !IsShownChar(c)) return;
    AppendUtf8(c, &out);
  });
  return out;
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

SungWords SungWordsOf(const IndSong& song, const std::optional<TextEncoding>& encoding) {
  SungWords words;
  UHandle text;
  KarTitles titles;
  LoadLyricsText(&song, &text, &titles);
  words.encoding = encoding ? *encoding : SongLyricsEncoding(&song, text, titles);
  const TextDecoder decoder(words.encoding);
  const bool marks = LyricsDisplayFormat(&song) == 1;
  for (int16_t i = 0; i < titles.numTitles; ++i) {
    const std::string_view title = titles.titles[i].View();
    words.titles.push_back(Shown(title.data(), static_cast<int32_t>(title.size()), decoder, false));
  }
  const IndTrack* kar = song.mKarVirtualTrack;
  if (!kar || song.mKarVirtualTrack->mNEvents == 0) return words;

  const TempoMap map(song);
  const char* bytes = text.mMacH ? reinterpret_cast<const char*>(*text.mMacH) : "";
  const int32_t textLen = text.mLength;
  bool lineStart = true, paragraphStart = true;
  int16_t paragraph = -1;
  int32_t scanned = 0;  // text before this position was looked at for line breaks
  for (TrackCursor c(*kar); !c.AtEnd(); c.Next()) {
    const MEvent& e = c.Event();
    KaraokeEventView view;
    if (e.mStatus != 0xFF || !DecodeKaraokeEvent(e.DataPtr(), e.mDataLen, &view)) continue;
    const KaraokePrmRec& rec = view.rec;
    const int32_t first = rec.prgrNum + rec.relPosLeft, last = rec.prgrNum + rec.relPosRight;
    if (rec.prgrNum != paragraph) {
      paragraph = rec.prgrNum;
      paragraphStart = lineStart = true;
      scanned = rec.prgrNum;
    }
    if (first < 0 || last >= textLen || last < first) continue;
    // A line break between the last syllable and this one, or leading it.
    int32_t p = std::max(scanned, rec.prgrNum + 1);  // the paragraph's own mark opens it
    for (; p <= last; ++p) {
      if (BreaksLine(bytes[p], marks)) lineStart = true;
      else if (p >= first && bytes[p] != ' ') break;
    }
    scanned = p <= last ? p + 1 : p;  // past this syllable's first letter, or past a blank one
    std::string shown = Shown(bytes + first, last - first + 1, decoder, marks);
    if (Blank(shown)) continue;
    words.syllables.push_back({e.mDate, map.NsAt(e.mDate), std::move(shown), lineStart, paragraphStart});
    lineStart = paragraphStart = false;
  }
  return words;
}
