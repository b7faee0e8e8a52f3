#include "lyrics/LyricsText.h"

#include "lyrics/KarTextEvent.h"
#include "song/TrackCursor.h"

namespace {

constexpr unsigned char kLF = 10;
constexpr unsigned char kCR = 13;
constexpr unsigned char kLyricType = 0x05;
constexpr unsigned char kCopyrightType = 0x02;

// GetKarTextEvent is the karaoke track builder's own test: an event it skips (a
// length field of more than one byte, or a text cut short) is skipped here too,
// so that positions stay aligned. It limits a text to 127 bytes, so the 250-byte
// cut of older loaders never applies.
template <class Use>
void ForEachTextEvent(const IndTrack* track, Use use) {
  if (!track) return;
  for (TextEventCursor c(*track); !c.AtEnd(); c.Next()) {
    unsigned char type;
    const unsigned char* text;
    int16_t n;
    if (GetKarTextEvent(c.Event(), &type, &text, &n)) use(type, text, n);
  }
}

void AppendConverted(const unsigned char* text, int16_t n, UHandle* textH) {
  // The size is not checked here: n must come from GetKarTextEvent, whose one-byte length keeps it
  // at 127 or less. Converting a copy leaves the event's own data unchanged.
  unsigned char converted[128];
  int32_t len = n;
  BlockMoveData(text, converted, len);
  ConvertChars(&len, converted, 1);
  textH->Append(len, converted);
}

bool IsInfoLine(const unsigned char* text, int16_t n) { return n >= 1 && text[0] == '@'; }

void AddTitle(KarTitles& titles, const void* text, size_t len) {
  if (titles.numTitles < KarTitles::kMaxTitles) titles.titles[titles.numTitles++].Assign(text, len);
}

}  // namespace

int16_t FileTrackCount(const SongTracks& song) {
  return static_cast<int16_t>(song.GetNumTracks() - (song.mKarVirtualTrack ? 1 : 0));
}

// One byte gives one byte, so positions in the text do not shift; a CR LF pair therefore becomes
// two carriage returns.
unsigned char ConvertChar(unsigned char c, int16_t direction) {
  return (direction == 1 && c == kLF) ? kCR : c;
}

void ConvertChars(int32_t* len, unsigned char* p, int16_t direction) {
  for (int32_t i = 0; i < *len; ++i) p[i] = ConvertChar(p[i], direction);
}

void PreloadLyrics0(const IndTrack* track, UHandle* textH) {
  ForEachTextEvent(track, [&](unsigned char type, const unsigned char* text, int16_t n) {
    if (type == kLyricType) AppendConverted(text, n, textH);
  });
}

void PreloadLyrics1(const IndTrack* track, UHandle* textH) {
  bool collecting = false;
  ForEachTextEvent(track, [&](unsigned char, const unsigned char* text, int16_t n) {
    if (!IsInfoLine(text, n)) {
      if (collecting) AppendConverted(text, n, textH);
    } else {
      // Never reset: "@K", "Hel", "@T", "lo" gives "Hello".
      collecting = true;
    }
  });
}

int16_t GetTitles(const IndTrack* track, KarTitles& titles) {
  titles.numTitles = 0;
  int16_t karaoke = 0;
  ForEachTextEvent(track, [&](unsigned char, const unsigned char* text, int16_t n) {
    if (n < 2 || !IsInfoLine(text, n)) return;
    // Set for any such line, so the result can be 1 with no title found.
    karaoke = 1;
    if (text[1] == 'T' && titles.numTitles < KarTitles::kMaxTitles)
      titles.titles[titles.numTitles++].Assign(text + 2, static_cast<size_t>(n - 2));
  });
  return karaoke;
}

void GetTitleText(const KarTitles* titles, UHandle* textH) {
  static const char kCrLf[2] = {char(kCR), char(kLF)};
  // Written even with no titles; one title "A" gives CR LF A CR LF.
  textH->Append(2, kCrLf);
  for (int16_t i = 0; i < titles->numTitles && i < KarTitles::kMaxTitles; ++i) {
    textH->Append(titles->titles[i].Length(), titles->titles[i].Chars());
    textH->Append(2, kCrLf);
  }
}

void GetFallbackTitles(const SongTracks& song, KarTitles& titles) {
  titles.numTitles = 0;
  GetTitles(song.mKarSourceTrack, titles);
  const int16_t fileTracks = FileTrackCount(song);
  // GetTitles resets the count on each call, so titles of different tracks never mix.
  for (int16_t i = 0; i < fileTracks && titles.numTitles == 0; ++i) GetTitles(song.GetTrack(i), titles);
  if (titles.numTitles > 0) return;

  if (const IndTrack* first = song.GetTrack(0); first && first != song.mKarVirtualTrack &&
                                                !first->GetName().IsEmpty())
    AddTitle(titles, first->GetName().Chars(), first->GetName().Length());
  const IndTrack* kar = song.mKarVirtualTrack;
  if (!kar || kar->mNEvents == 0) return;
  const int32_t firstSyllable = kar->GetEvent(0).mDate;
  for (int16_t i = 0; i < fileTracks; ++i) {
    const IndTrack* track = song.GetTrack(i);
    for (TextEventCursor c(*track); !c.AtEnd() && c.Event().mDate <= firstSyllable; c.Next()) {
      unsigned char type;
      const unsigned char* text;
      int16_t n;
      if (GetKarTextEvent(c.Event(), &type, &text, &n) && type == kCopyrightType)
        AddTitle(titles, text, static_cast<size_t>(n));
    }
  }
}
