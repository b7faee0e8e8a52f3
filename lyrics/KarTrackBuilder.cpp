#include "lyrics/KarTrackBuilder.h"

#include <cstring>

#include "lyrics/KarLayer.h"
#include "lyrics/KarTextEvent.h"
#include "lyrics/LyricsText.h"
#include "midi/MidiVocabulary.h"
#include "platform/VyrError.h"
#include "song/TrackCursor.h"

KarTrackBuilder::KarTrackBuilder()
    : mFormat0Flag(0),
      mDestTrack(nullptr),
      mSourceTrack(nullptr),
      mKaraokeFlag(0),
      mKarParagraphNum(0),
      mKarRelativePosition(0) {}

void KarTrackBuilder::Start() {
  if (!mDestTrack) throw VyrError(kErrNilPointer);
  mDestTrack->Clear();
  mKaraokeFlag = 0;
  mKarParagraphNum = 0;
  mKarRelativePosition = 0;
}

IndTrack* KarTrackBuilder::Build(int16_t isFormat0) {
  Start();
  if (!mSourceTrack) return mDestTrack;
  mFormat0Flag = isFormat0;
  for (TextEventCursor c(*mSourceTrack); !c.AtEnd(); c.Next()) {
    const MEvent* e = &c.Event();
    unsigned char type;
    const unsigned char* text;
    int16_t n;
    if (GetKarTextEvent(*e, &type, &text, &n)) ProcessEvent(e->mDate, type, text, n);
  }
  return mDestTrack;
}

IndTrack* KarTrackBuilder::BuildFromSyllables(const std::vector<KarSyllable>& syllables, std::string* text) {
  Start();
  // A syllable holds a few hundred bytes at most (FallbackSyllables).
  for (const KarSyllable& s : syllables) {
    AddLyric(s.date, reinterpret_cast<const unsigned char*>(s.text.data()), static_cast<int16_t>(s.text.size()));
    if (text) text->append(s.text);
  }
  return mDestTrack;
}

IndTrack* KarTrackBuilder::BuildLayer(const KarLayer& layer, std::string* text) {
  Start();
  struct Lyric {
    int32_t date;
    const unsigned char* text;
    int16_t n;
    bool markDropped;
  };
  std::vector<Lyric> lyrics;
  ForEachKarLyric(layer, [&](int32_t date, const unsigned char* lyric, int16_t n) {
    lyrics.push_back({date, lyric, n, false});
  });
  // A '\' that opens a paragraph with nothing to sing in it (a lone one after
  // the last syllable, or two in a row) is no paragraph: its mark is dropped,
  // so that the screen never turns to an empty page and no empty preview shows.
  bool sungAhead = false;
  for (auto l = lyrics.rbegin(); l != lyrics.rend(); ++l) {
    const bool opens = l->n >= 1 && l->text[0] == '\\';
    const bool sung = IsSungText(opens ? l->text + 1 : l->text, static_cast<int16_t>(opens ? l->n - 1 : l->n));
    if (!opens) {
      sungAhead = sungAhead || sung;
      continue;
    }
    if (!sung && !sungAhead) ++l->text, --l->n, l->markDropped = true;
    sungAhead = false;
  }
  KarFirstParagraph first(layer.convention);
  for (const Lyric& l : lyrics) {
    if (l.markDropped && l.n == 0) continue;  // a mark alone: nothing to light
    if (first.OpensBefore(l.text, l.n)) {
      // As a '\' would, the mark itself standing in the lyrics text.
      mKarParagraphNum = static_cast<int16_t>(mKarParagraphNum + mKarRelativePosition + 1);
      mKarRelativePosition = 0;
      if (text) text->push_back('\\');
    }
    AddLyric(l.date, l.text, l.n);
    if (text)
      for (int16_t i = 0; i < l.n; ++i) text->push_back(static_cast<char>(ConvertChar(l.text[i], 1)));
  }
  return mDestTrack;
}

void KarTrackBuilder::ProcessEvent(int32_t date, unsigned char type, const unsigned char* text,
                                   int16_t n) {
  const bool infoLine = n >= 1 && text[0] == '@';
  if (!mFormat0Flag && !mKaraokeFlag) {
    if (infoLine) mKaraokeFlag = 1;
    return;  // nothing before the first information line, nor that line itself
  }
  if (mFormat0Flag ? type != 0x05 : infoLine) return;
  AddLyric(date, text, n);
}

void KarTrackBuilder::AddLyric(int32_t date, const unsigned char* text, int16_t n) {
  int16_t m = n;
  if (n >= 1 && text[0] == '\\') {
    // 16-bit positions wrap (C++20 conversions are modular); lyrics over 32767
    // characters are outside the supported range.
    mKarParagraphNum = static_cast<int16_t>(mKarParagraphNum + mKarRelativePosition + 1);
    mKarRelativePosition = 0;
    m = static_cast<int16_t>(n - 1);
  }
  const KaraokePrmRec rec{mKarRelativePosition, static_cast<int16_t>(mKarRelativePosition + m - 1),
                          mKarParagraphNum, n, {0}};
  const std::vector<unsigned char> data = EncodeKaraokeEvent(rec, text, n);
  const auto dataLen = static_cast<int16_t>(data.size());

  // The position moves on even when memory is short and the record is lost, so
  // that later records still match the lyrics text.
  mKarRelativePosition = static_cast<int16_t>(mKarRelativePosition + m);
  mDestTrack->AddEvent(MEvent{date, 0xFF, dataLen, data.data()});
}
