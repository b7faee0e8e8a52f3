#include "SeqTrack.h"

#include "midi/MidiVocabulary.h"

int16_t SeqTrack::GetVarLen(int32_t* offset, uint32_t* value) const {
  unsigned char c;
  if (int16_t err = Get(offset, &c)) return err;
  uint32_t v = c & 0x7F;
  while (c & 0x80) {
    if (int16_t err = Get(offset, &c)) return err;
    v = (v << 7) | (c & 0x7F);  // unsigned: bits shifted out at the top are lost
  }
  *value = v;
  return 0;
}

int16_t SeqTrack::GetEvent(int32_t* offset, uint32_t* deltaTime, unsigned char* status,
                           int16_t* runningStatus, void* dataPtr, int32_t* dataLen,
                           unsigned char* channelStatus) const {
  auto* data = static_cast<unsigned char*>(dataPtr);
  if (*offset == mHandleSize) return kSmfErrTrackEnd;
  if (int16_t err = GetVarLen(offset, deltaTime)) return err;
  unsigned char c;
  if (int16_t err = Get(offset, &c)) return err;

  if (c < 0x80) {
    *runningStatus = 1;
    --*offset;
    if (channelStatus && *channelStatus >= 0x80) {
      // The last channel status, not a meta or sysex status in between.
      *status = *channelStatus;
      *dataLen = kVoiceMsgLens[(*status >> 4) % 8];
    }
    // The length left by a failed call is never reused beyond the buffer.
    if (*dataLen < 0) return kSmfErrNegativeLen;
    if (*dataLen > kMaxEventDataLen) return kSmfErrTooLong;
    return Get(offset, data, *dataLen);
  }

  *runningStatus = 0;
  *status = c;
  int64_t length = 0;  // wide enough for 1 + length bytes + a 32-bit n
  if (c == 0xF0 || c == 0xF7) {
    uint32_t n;
    if (int16_t err = GetVarLen(offset, &n)) return err;
    length = static_cast<int32_t>(n);  // as a signed 32-bit length, so n >= 2^31 is negative
  } else if (c == 0xFF) {
    const int32_t typeOffset = *offset;
    unsigned char type;
    if (int16_t err = Get(offset, &type)) return err;
    uint32_t n;
    if (int16_t err = GetVarLen(offset, &n)) return err;
    if (n > 127) {
      data[0] = type;
      data[1] = 0x7F;
      if (int16_t err = Get(offset, data + 2, 127)) return err;
      *dataLen = 129;
      return Skip(offset, int64_t{n} - 127);
    }
    length = int64_t{1} + (*offset - typeOffset - 1) + n;
    *offset = typeOffset;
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
  return Get(offset, data, *dataLen);
}
