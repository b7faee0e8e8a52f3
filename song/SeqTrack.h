#pragma once
// The undecoded data of one track chunk, decoded one event at a time.
#include <cstdint>

#include "midi/MidiVocabulary.h"
#include "song/XChunk.h"

class SeqTrack : public XChunk {
 public:
  SeqTrack() : XChunk(kChunkTypeMTrk) {}
  ~SeqTrack() override = default;

  /// Reads a variable-length quantity at *offset: 7 bits a byte, high bit = more,
  /// any number of bytes, wrapping in 32 unsigned bits. kSmfErrChunkEnd when the
  /// data end inside it.
  int16_t GetVarLen(int32_t* offset, uint32_t* value) const;

  /// Decodes the event at *offset and advances *offset past it.
  /// *status and *dataLen are in-out: keep them from call to call (running status).
  /// dataPtr must hold kMaxEventDataLen (256) bytes. Meta events yield the type
  /// byte, the length field as in the file and the payload (cut to 0x7F + 127 bytes
  /// when longer); system exclusive events their n data bytes. A system exclusive
  /// event longer than kMaxEventDataLen, of any length the chunk holds, is not
  /// copied: its *dataLen bytes are the ones just before the new *offset
  /// (LongEventBytes).
  ///
  /// channelStatus (in-out, start it at 0) carries the last channel status
  /// (0x80-0xEF) of the track: a running-status data byte then takes that status and
  /// its length even after meta or system exclusive events, which would otherwise
  /// turn the following notes into garbage. While it is 0 (no channel message yet),
  /// or when it is nil, running status reuses *status and *dataLen.
  ///
  /// Returns 0, kSmfErrTrackEnd at the end of the data, kSmfErrChunkEnd for an event
  /// cut off by it, kSmfErrNegativeLen or kSmfErrTooLong (running status reusing
  /// a length over kMaxEventDataLen).
  int16_t GetEvent(int32_t* offset, uint32_t* deltaTime, unsigned char* status,
                   int16_t* runningStatus, void* dataPtr, int32_t* dataLen,
                   unsigned char* channelStatus = nullptr) const;

  /// The number of events GetEvent decodes from the start (with a channel status
  /// carried) before it returns non-zero.
  int32_t CountEvents() const;
};

/// A variable-length quantity as SeqTrack::GetVarLen reads it. Inlined into each
/// caller, so that the reader lives in registers.
[[gnu::always_inline]] inline int16_t ReadVarLen(ChunkReader& r, uint32_t* value) {
  unsigned char c;
  if (int16_t err = r.Get(&c)) return err;
  uint32_t v = c & 0x7F;
  while (c & 0x80) {
    if (int16_t err = r.Get(&c)) return err;
    v = (v << 7) | (c & 0x7F);  // unsigned: bits shifted out at the top are lost
  }
  *value = v;
  return 0;
}

/// True when GetEvent or DecodeEvent left an event's dataLen bytes in the chunk
/// instead of copying them.
inline bool IsLongEvent(int32_t dataLen) { return dataLen > kMaxEventDataLen; }
/// The data bytes of such an event, decoded by r (r.offset just past it).
inline const unsigned char* LongEventBytes(const ChunkReader& r, int32_t dataLen) {
  return r.data + r.offset - dataLen;
}

/// SeqTrack::GetEvent over a reader (its position is r.offset), for loops over a
/// whole track: the position stays in a register while data bytes are stored.
/// data nil: the event is framed and checked, its bytes are not copied.
[[gnu::always_inline]] inline int16_t DecodeEvent(ChunkReader& r, uint32_t* deltaTime, unsigned char* status,
                                                  int16_t* runningStatus, unsigned char* data,
                                                  int32_t* dataLen, unsigned char* channelStatus) {
  if (r.offset == r.size) return kSmfErrTrackEnd;
  if (int16_t err = ReadVarLen(r, deltaTime)) return err;
  unsigned char c;
  if (int16_t err = r.Get(&c)) return err;

  if (c < 0x80) {
    *runningStatus = 1;
    --r.offset;
    if (channelStatus && *channelStatus >= 0x80) {
      // The last channel status, not a meta or sysex status in between.
      *status = *channelStatus;
      *dataLen = kVoiceMsgLens[(*status >> 4) % 8];
    }
    // The length left by a failed call is never reused beyond the buffer.
    if (*dataLen < 0) return kSmfErrNegativeLen;
    if (*dataLen > kMaxEventDataLen) return kSmfErrTooLong;
    return r.Get(data, *dataLen);
  }

  *runningStatus = 0;
  *status = c;
  int64_t length = 0;  // wide enough for 1 + length bytes + a 32-bit n
  if (c == 0xF0 || c == 0xF7) {
    uint32_t n;
    if (int16_t err = ReadVarLen(r, &n)) return err;
    length = static_cast<int32_t>(n);  // as a signed 32-bit length, so n >= 2^31 is negative
  } else if (c == 0xFF) {
    const int32_t typeOffset = r.offset;
    unsigned char type;
    if (int16_t err = r.Get(&type)) return err;
    uint32_t n;
    if (int16_t err = ReadVarLen(r, &n)) return err;
    if (n > 127) {
      if (data) {
        data[0] = type;
        data[1] = 0x7F;
      }
      if (int16_t err = r.Get(data ? data + 2 : nullptr, 127)) return err;
      *dataLen = 129;
      return r.Skip(int64_t{n} - 127);
    }
    length = int64_t{1} + (r.offset - typeOffset - 1) + n;
    r.offset = typeOffset;
  } else if (c >= 0xF8) {
    length = 0;
  } else if (c >= 0xF1) {
    length = kSysCommonMsgLens[c & 0x07];
  } else {
    length = kVoiceMsgLens[(c >> 4) % 8];
    if (channelStatus) *channelStatus = c;
  }

  if (length < 0) {
    *dataLen = static_cast<int32_t>(length);
    return kSmfErrNegativeLen;
  }
  if (length > kMaxEventDataLen && (c == 0xF0 || c == 0xF7)) {
    // Bulk dumps run to kilobytes: framed whole, their bytes left in the chunk.
    *dataLen = static_cast<int32_t>(length);
    return r.Get(nullptr, *dataLen);
  }
  if (length > kMaxEventDataLen) {
    *dataLen = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    return kSmfErrTooLong;
  }
  *dataLen = static_cast<int32_t>(length);
  return r.Get(data, *dataLen);
}
