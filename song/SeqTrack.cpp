#include "SeqTrack.h"

#include "midi/MidiVocabulary.h"

namespace {

// Inlined into each caller, so that the reader lives in registers.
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

// GetEvent over a reader whose position is written back once, by the caller: the
// position stays in a register while data bytes are stored.
[[gnu::always_inline]] inline int16_t DecodeEvent(ChunkReader& r, uint32_t* deltaTime, unsigned char* status, int16_t* runningStatus,
                                                  unsigned char* data, int32_t* dataLen,
                                                  unsigned char* channelStatus) {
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
      data[0] = type;
      data[1] = 0x7F;
      if (int16_t err = r.Get(data + 2, 127)) return err;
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
  if (length > kMaxEventDataLen) {
    *dataLen = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    return kSmfErrTooLong;
  }
  *dataLen = static_cast<int32_t>(length);
  return r.Get(data, *dataLen);
}

}  // namespace

int16_t SeqTrack::GetVarLen(int32_t* offset, uint32_t* value) const {
  ChunkReader r = Reader(*offset);
  const int16_t err = ReadVarLen(r, value);
  *offset = r.offset;
  return err;
}

int16_t SeqTrack::GetEvent(int32_t* offset, uint32_t* deltaTime, unsigned char* status,
                           int16_t* runningStatus, void* dataPtr, int32_t* dataLen,
                           unsigned char* channelStatus) const {
  ChunkReader r = Reader(*offset);
  const int16_t err = DecodeEvent(r, deltaTime, status, runningStatus, static_cast<unsigned char*>(dataPtr),
                                  dataLen, channelStatus);
  *offset = r.offset;
  return err;
}

int32_t SeqTrack::CountEvents() const {
  ChunkReader r = Reader(0);
  uint32_t delta;
  unsigned char status = 0;
  unsigned char channelStatus = 0;
  int16_t runningStatus = 0;
  int32_t dataLen = 0;
  unsigned char data[kMaxEventDataLen];
  int32_t count = 0;
  while (DecodeEvent(r, &delta, &status, &runningStatus, data, &dataLen, &channelStatus) == 0) ++count;
  return count;
}
