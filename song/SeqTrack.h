#pragma once
// The undecoded data of one track chunk, decoded one event at a time.
#include <cstdint>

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
  /// when longer); system exclusive events their n data bytes.
  ///
  /// channelStatus (in-out, start it at 0) carries the last channel status
  /// (0x80-0xEF) of the track: a running-status data byte then takes that status and
  /// its length even after meta or system exclusive events, which would otherwise
  /// turn the following notes into garbage. While it is 0 (no channel message yet),
  /// or when it is nil, running status reuses *status and *dataLen.
  ///
  /// Returns 0, kSmfErrTrackEnd at the end of the data, kSmfErrChunkEnd for an event
  /// cut off by it, kSmfErrNegativeLen or kSmfErrTooLong.
  int16_t GetEvent(int32_t* offset, uint32_t* deltaTime, unsigned char* status,
                   int16_t* runningStatus, void* dataPtr, int32_t* dataLen,
                   unsigned char* channelStatus = nullptr) const;

  /// The number of events GetEvent decodes from the start (with a channel status
  /// carried) before it returns non-zero.
  int32_t CountEvents() const;
};
