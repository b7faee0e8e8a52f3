// libFuzzer target: the karaoke side of a song built from arbitrary bytes, as
// the karaoke engine reads it: the karaoke records the song builder made, the
// lyrics text and titles they point into, the paragraph screens that are shown,
// the highlight spans mapped into them, and the text decoded for display.
// Every record must point inside the lyrics text, every span inside its screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "karaoke/KarParagraph.h"
#include "lyrics/KarLyrics.h"
#include "lyrics/LyricsEncoding.h"
#include "lyrics/TextEncoding.h"
#include "platform/UHandle.h"
#include "platform/VyrError.h"
#include "song/KaraokeRecord.h"
#include "songload/SongLoader.h"
#include "song/TrackCursor.h"

namespace {

const unsigned char* Bytes(const UHandle& h) { return reinterpret_cast<const unsigned char*>(*h.mMacH); }

/// Decodes every character of the text, as a display does.
void Decode(const UHandle& text, TextEncoding encoding) {
  volatile char32_t sink = 0;
  ForEachChar(reinterpret_cast<const char*>(Bytes(text)), text.mLength, encoding,
              [&](int32_t, int, char32_t c) { sink = sink ^ c; });
  (void)sink;
}

void ShowEverySyllable(const IndSong& song) {
  UHandle lyrics;
  KarTitles titles;
  LoadLyricsText(&song, &lyrics, &titles);
  const TextEncoding encoding = SongLyricsEncoding(&song, lyrics, titles);
  UHandle titleText;
  GetTitleText(&titles, &titleText);
  Decode(titleText, encoding);
  Decode(lyrics, encoding);

  const IndTrack* kar = song.mKarVirtualTrack;
  if (!kar) return;
  const bool format1 = LyricsDisplayFormat(&song) == 1;
  for (TrackCursor c(*kar); !c.AtEnd(); c.Next()) {
    const MEvent& e = c.Event();
    KaraokeEventView view;
    if (e.mStatus != 0xFF || !DecodeKaraokeEvent(e.DataPtr(), e.mDataLen, &view)) continue;
    UHandle shown;
    if (format1) AppendParagraph1(Bytes(lyrics), lyrics.mLength, view.rec.prgrNum, &shown);
    else AppendParagraph0(Bytes(lyrics), lyrics.mLength, view.rec.prgrNum, &shown);
    const HiliteSpan span = MapSyllable(Bytes(shown), shown.mLength, view.rec.relPosLeft, view.rec.relPosRight);
    if (span.start < 0 || span.end < 0 || span.start > shown.mLength || span.end > shown.mLength) std::abort();
    Decode(shown, encoding);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  try {
    const SongLoadResult loaded = LoadSongFromBytes(data, static_cast<int32_t>(size));
    ShowEverySyllable(*loaded.song);
  } catch (const VyrError&) {
  }
  return 0;
}
