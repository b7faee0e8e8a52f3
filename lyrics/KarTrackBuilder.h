#pragma once
// The karaoke track builder: one karaoke event (meta type 0x70) per
// lyric syllable of the source track, saying where the syllable lies in the
// lyrics text.
#include <cstdint>
#include <string>
#include <vector>

#include "lyrics/KarSyllable.h"
#include "song/IndTrack.h"
#include "song/KaraokeRecord.h"

struct KarLayer;

class KarTrackBuilder {
 public:
  KarTrackBuilder();
  virtual ~KarTrackBuilder() = default;

  void SetDestTrack(IndTrack* theDestTrack) { mDestTrack = theDestTrack; }
  void SetSourceTrack(IndTrack* theSourceTrack) { mSourceTrack = theSourceTrack; }
  /// Clears the destination and fills it from the source (nothing without one).
  /// Raises 'nilP' without a destination.
  IndTrack* Build(int16_t isFormat0);
  /// Clears the destination and fills it with one karaoke event per syllable,
  /// each text taken as a lyric of the karaoke file convention, and appends
  /// the syllables to text (nil: none), the lyrics text the records point
  /// into. Raises 'nilP' without a destination.
  IndTrack* BuildFromSyllables(const std::vector<KarSyllable>& syllables, std::string* text = nullptr);
  /// Clears the destination and fills it with one karaoke event per lyric of
  /// layer, and appends each lyric to text (nil: none), line feeds turned into
  /// carriage returns. In the convention a paragraph opens before the first
  /// sung lyric when no '\' came before it: the text has a '\' there. A '\'
  /// that would open a paragraph with nothing sung in it is left out, record
  /// and text (a lyric of that mark alone has no record). Raises 'nilP'
  /// without a destination.
  IndTrack* BuildLayer(const KarLayer& layer, std::string* text = nullptr);

  int16_t mFormat0Flag;
  IndTrack* mDestTrack;    // not owned
  IndTrack* mSourceTrack;  // not owned
  int16_t mKaraokeFlag;    // an information line has been seen
  int16_t mKarParagraphNum;
  int16_t mKarRelativePosition;

 protected:
  /// One text event: its date, its text by GetKarTextEvent.
  void ProcessEvent(int32_t date, unsigned char type, const unsigned char* text, int16_t n);
  /// The karaoke event of one lyric: a leading '\' opens a paragraph.
  void AddLyric(int32_t date, const unsigned char* text, int16_t n);

 private:
  void Start();
};
