/*
 * Converts karaoke events between a record with its text and the flat bytes stored in a track,
 * checking sizes before any field is trusted.
 */
#include "song/KaraokeRecord.h"

#include <cstring>

KaraokePrmRec KaraokePrmRecFromBytes(const unsigned char* bytes) {
  KaraokePrmRec rec;
  // Copying works at any alignment, which a cast pointer would not.
  std::memcpy(&rec, bytes, sizeof rec);
  return rec;
}

bool IsKaraokeEvent(const unsigned char* data, int32_t len) {
  // The length test comes first, so the type and size bytes are read only when present.
  return len >= kKaraokeRecordOffset + kKaraokePrmRecSize && data[kKaraokeTypeOffset] == kKaraokeMetaType &&
         data[kKaraokeSizeOffset] == kKaraokePrmRecSize;
}

std::vector<unsigned char> EncodeKaraokeEvent(KaraokePrmRec rec, const unsigned char* text, int16_t n) {
  rec.txtLen = n;
  std::vector<unsigned char> data(static_cast<std::size_t>(kKaraokeTextOffset + n + kKaraokeFillerBytes), 0);
  data[kKaraokeTypeOffset] = kKaraokeMetaType;
  // Stays 10 however long the text is, because IsKaraokeEvent compares against it.
  data[kKaraokeSizeOffset] = kKaraokePrmRecSize;
  // The fields only: the text overwrites the record's last two bytes.
  std::memcpy(data.data() + kKaraokeRecordOffset, &rec, offsetof(KaraokePrmRec, txt));
  if (n > 0) std::memcpy(data.data() + kKaraokeTextOffset, text, static_cast<std::size_t>(n));
  return data;
}

bool DecodeKaraokeEvent(const unsigned char* data, int32_t len, KaraokeEventView* out) {
  if (len < kKaraokeTextOffset + kKaraokeFillerBytes || !IsKaraokeEvent(data, len)) return false;
  const KaraokePrmRec rec = KaraokePrmRecFromBytes(data + kKaraokeRecordOffset);
  // Keeps text plus txtLen within data.
  if (rec.txtLen < 0 || rec.txtLen > len - kKaraokeTextOffset) return false;
  *out = {rec, data + kKaraokeTextOffset};
  // The view's text points into data, so it lasts only as long as those bytes.
  return true;
}
