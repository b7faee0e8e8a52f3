#include "XChunk.h"

#include <algorithm>
#include <cstdint>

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
  // The declared length is never trusted beyond the bytes the stream holds: the
  // data take what the stream says it has left, or grow as they are read,
  // doubling from kFirstBlock, so a hostile length costs no memory and a long
  // chunk one allocation (each growth copies the data into fresh pages). A
  // chunk cut short by the end of the file ends there: padding it would decode
  // phantom events from bytes the file never had.
  constexpr int32_t kFirstBlock = 0x10000;
  const uint32_t declared = static_cast<uint32_t>(header.length);
  const int32_t wanted = declared > uint32_t{INT32_MAX} ? INT32_MAX : static_cast<int32_t>(declared);
  const int64_t left = stream->BytesLeft();
  int32_t have = 0;
  while (have < wanted) {
    int32_t block = std::min(wanted - have, std::max(kFirstBlock, have));
    if (have == 0 && left > block) block = static_cast<int32_t>(std::min<int64_t>(wanted, left));
    const int16_t err = TryAllocMem(have + block);
    if (err != kNoErr) {
      mType = 0;
      SetLen(0);
      return err;
    }
    PrefaultBlock(*mHandle + have, block);
    const int32_t got = stream->ReadData(*mHandle + have, block);
    have += got < 0 ? 0 : got;
    if (got < block) break;
  }
  if (mHandleSize != have) SetLen(have);
  return 0;
}
