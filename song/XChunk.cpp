#include "XChunk.h"

#include "platform/ByteOrder.h"
#include "platform/VyrError.h"

ChunkHeader ChunkHeader_ReadFrom(LStream* aStream) {
  unsigned char bytes[8] = {};
  aStream->ReadData(bytes, sizeof bytes);
  return ChunkHeader{static_cast<int32_t>(ReadBE32(bytes)), static_cast<int32_t>(ReadBE32(bytes + 4))};
}

XChunk::XChunk(int32_t type) : mType(0), mHandleSize(0), mHandle(nullptr), mLockCount(0) {
  Init(type);
}

XChunk::~XChunk() { DisposeHandle(mHandle); }

void XChunk::Init(int32_t type) {
  mType = type;
  Handle fresh = NewHandle(0);
  if (!fresh) throw VyrError(kErrNilPointer);
  DisposeHandle(mHandle);
  mHandle = fresh;
  mLockCount = 0;
  mHandleSize = 0;
}

int16_t XChunk::TryAllocMem(int32_t size) {
  VyrAssert(mLockCount == 0);
  SetHandleSize(mHandle, size);
  // On failure the old block stays, so the size read back is still the truth.
  mHandleSize = GetHandleSize(mHandle);
  return MemError();
}

void XChunk::SetLen(int32_t len) { VyrAssert(TryAllocMem(len) == kNoErr); }

int16_t XChunk::Jump(int32_t* offset, int32_t count) const {
  VyrAssert(count >= 0);
  ChunkReader r = Reader(*offset);
  const int16_t err = r.Skip(count);
  *offset = r.offset;
  return err;
}

int16_t XChunk::ReadFromStream(LStream* stream) {
  const ChunkHeader header = ChunkHeader_ReadFrom(stream);
  mType = header.type;
  const int16_t err = TryAllocMem(header.length);
  if (err != kNoErr) {
    mType = 0;
    SetLen(0);
    return err;
  }
  const int32_t got = mHandleSize > 0 ? stream->ReadData(*mHandle, mHandleSize) : 0;
  // A chunk cut short by the end of the file ends there: padding it would decode
  // phantom events from bytes the file never had.
  if (got < mHandleSize) SetLen(got < 0 ? 0 : got);
  return 0;
}
