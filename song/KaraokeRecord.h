#pragma once
// The karaoke event: meta type 0x70 whose data hold the type, the declared
// record size 10, the record's four 16-bit fields in native byte order, the
// syllable's text from offset 10, then two filler bytes. The karaoke track
// builder writes it; the engine, the karaoke window and vyrinfo read it.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr unsigned char kKaraokeMetaType = 0x70;

/// The karaoke record: 10 bytes, native byte order. In a karaoke event it stands
/// at data offset 2, after the type 0x70 and the declared length 10.
struct KaraokePrmRec {
  int16_t relPosLeft;   // first character of the syllable, from the paragraph start
  int16_t relPosRight;  // last character (relPosLeft - 1 when empty)
  int16_t prgrNum;      // paragraph start: offset in the lyrics text
  int16_t txtLen;       // length of the event's text, a leading '\' included
  char txt[1];          // the first two text bytes are covered by the declared size
};
static_assert(sizeof(KaraokePrmRec) == 10, "the karaoke record is 10 bytes");

constexpr int16_t kKaraokePrmRecSize = 10;
/// Offsets in a karaoke event's data.
constexpr int32_t kKaraokeTypeOffset = 0;
constexpr int32_t kKaraokeSizeOffset = 1;
constexpr int32_t kKaraokeRecordOffset = 2;
constexpr int32_t kKaraokeTextOffset = kKaraokeRecordOffset + offsetof(KaraokePrmRec, txt);
/// Zero bytes after the text.
constexpr int32_t kKaraokeFillerBytes = 2;

/// The record from its 10 bytes (e.g. event data + kKaraokeRecordOffset, or a
/// karaoke message + 1).
KaraokePrmRec KaraokePrmRecFromBytes(const unsigned char* bytes);

/// True when data (len bytes) start as a karaoke event: type 0x70 and declared
/// size 10, the record's bytes present. Other 0x70 events come from any file.
bool IsKaraokeEvent(const unsigned char* data, int32_t len);

/// The data of the karaoke event of rec (txtLen is set to n) and its n text bytes.
std::vector<unsigned char> EncodeKaraokeEvent(KaraokePrmRec rec, const unsigned char* text, int16_t n);

/// A karaoke event's record and its text inside the event's data.
struct KaraokeEventView {
  KaraokePrmRec rec;
  const unsigned char* text;
};
/// The record and text of a whole karaoke event (len bytes, text and filler
/// included); false for any other data, a text length beyond them included.
bool DecodeKaraokeEvent(const unsigned char* data, int32_t len, KaraokeEventView* out);
