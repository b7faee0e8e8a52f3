#pragma once
// The text of a text event, read by one rule wherever lyrics are read.
#include <cstdint>
#include <cstring>

#include "midi/MEvent.h"
#include "midi/MidiVocabulary.h"

/// The text of a text-type meta event (types 1-15), by the one rule that the
/// karaoke track builder, the word choice and the titles share so that text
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
