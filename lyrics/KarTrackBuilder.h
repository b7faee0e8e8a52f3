#pragma once
// The karaoke track builder: one karaoke event (meta type 0x70) per
// lyric syllable of the source track, saying where the syllable lies in the
// lyrics text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "lyrics/KarFallbackSource.h"
#include "midi/MEvent.h"
#include "midi/MidiVocabulary.h"
#include "song/IndTrack.h"
#include "song/KaraokeRecord.h"

/// The text of a text-type meta event (types 1-15), by the one rule that the
/// karaoke track builder and the lyrics loader share so that text
/// positions agree. The event is used only when its stored data hold the type, a
/// length field of ONE byte (below 0x80) and that many text bytes. Skipped: events
/// whose length field has its high bit set (a multi-byte or non-minimal length),
/// and events whose declared
/// length exceeds the bytes stored. Fills *type, *text (inside the event's data)
/// and *len (up to the first zero byte) and returns true; false for any other event. Inline: the fallback
/// search asks it of every event of every track.
inline bool GetKarTextEvent(const MEvent& e, unsigned char* type, const unsigned char** text,
                            int16_t* len) {
  if (e.mStatus != 0xFF || e.mDataLen < 2) return false;
  const unsigned char* data = e.DataPtr();
  if (!IsTextMetaType(data[0])) return false;
  // A text event whose length field takes more than one byte is skipped, here and in the lyrics loader, so that text positions stay aligned.
  if (data[1] & 0x80) return false;
  // An event whose declared length exceeds its stored bytes (only a garbled file
  // makes one) is skipped too: its text is not all there.
  if (2 + data[1] > e.mDataLen) return false;
  *type = data[0];
  *text = data + 2;
  // A text ends at its first zero byte: some editors pad with a zero and junk.
  const void* zero = std::memchr(data + 2, 0, data[1]);
  *len = zero ? static_cast<int16_t>(static_cast<const unsigned char*>(zero) - (data + 2)) : data[1];
  return true;
}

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
  /// each text taken as a lyric of the karaoke file convention. Raises 'nilP'
  /// without a destination.
  IndTrack* BuildFromSyllables(const std::vector<KarSyllable>& syllables);
  /// Clears the destination and fills it with one karaoke event per lyric of
  /// layer. In the convention a paragraph opens before the first sung lyric
  /// when no '\' came before it (the lyrics text has a '\' there). Raises
  /// 'nilP' without a destination.
  IndTrack* BuildLayer(const KarLayer& layer);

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
