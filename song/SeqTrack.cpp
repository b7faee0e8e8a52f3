/*
 * Lets callers step through a track by byte offset: each call starts a reader there, runs the
 * shared inline decoder and writes the position back, even after an error.
 */
#include "SeqTrack.h"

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

// Nil data checks events without copying them. A damaged event ends the count just as the track's
// end does.
int32_t SeqTrack::CountEvents() const {
  ChunkReader r = Reader(0);
  uint32_t delta;
  unsigned char status = 0;
  unsigned char channelStatus = 0;
  int16_t runningStatus = 0;
  int32_t dataLen = 0;
  int32_t count = 0;
  while (DecodeEvent(r, &delta, &status, &runningStatus, nullptr, &dataLen, &channelStatus) == 0) ++count;
  return count;
}
