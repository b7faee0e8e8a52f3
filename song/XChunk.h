#pragma once
// A chunk of a Standard MIDI File: its eight-byte header, and its data bytes in
// a handle with reads bounded by the data size.
#include <cstdint>
#include <cstring>

#include "platform/Handles.h"
#include "platform/LStream.h"
#include "song/SmfErrors.h"

constexpr int32_t kChunkTypeMThd = 0x4D546864;  // 'MThd'
constexpr int32_t kChunkTypeMTrk = 0x4D54726B;  // 'MTrk'

struct ChunkHeader {
  int32_t type;    // four-character code in machine order
  int32_t length;  // data bytes after the header
};

/// Reads 8 bytes at the marker into a zero-filled header and converts both fields
/// from big-endian. A short read leaves zero bytes and is not reported.
ChunkHeader ChunkHeader_ReadFrom(LStream* aStream);

/// A chunk's bytes and a read position. The decoder keeps one in registers for a
/// whole event; XChunk's reads go through it too, so both bound reads alike.
struct ChunkReader {
  const unsigned char* data;
  int32_t size;    // bytes in data
  int32_t offset;  // the read position; may be anything a caller passed

  /// Copies len bytes and advances; kSmfErrChunkEnd, copying nothing, when they
  /// are not all inside the data (also for a negative offset or len). A nil dest
  /// takes no copy.
  int16_t Get(void* dest, int32_t len) {
    if (offset < 0 || len < 0 || int64_t{offset} + len > size) return kSmfErrChunkEnd;
    if (dest && len <= 2) {  // channel messages, read by the million: no copy loop
      if (len > 0) static_cast<unsigned char*>(dest)[0] = data[offset];
      if (len > 1) static_cast<unsigned char*>(dest)[1] = data[offset + 1];
    } else if (dest) {
      std::memcpy(dest, data + offset, static_cast<std::size_t>(len));
    }
    offset += len;
    return 0;
  }
  /// One byte likewise.
  int16_t Get(unsigned char* c) {
    if (offset < 0 || offset >= size) return kSmfErrChunkEnd;
    *c = data[offset++];
    return 0;
  }
  /// Skips count bytes; when fewer remain, stops at the end and returns kSmfErrChunkEnd.
  int16_t Skip(int64_t count) {
    // Same outcome as reading byte by byte, without looping over a hostile count.
    if (offset < 0 || offset > size) return kSmfErrChunkEnd;
    if (count > int64_t{size} - offset) {
      offset = size;
      return kSmfErrChunkEnd;
    }
    offset += static_cast<int32_t>(count);
    return 0;
  }
};

class XChunk {
 public:
  /// An empty chunk of the given type. Raises 'nilP' when no handle can be had.
  explicit XChunk(int32_t type);
  virtual ~XChunk();
  XChunk(const XChunk&) = delete;
  XChunk& operator=(const XChunk&) = delete;

  /// Resizes the data to size bytes, keeping the common prefix. Raises 'asrt' while
  /// locked. Returns MemError(): on kMemFullErr the data are unchanged.
  int16_t TryAllocMem(int32_t size);
  /// TryAllocMem that raises 'asrt' on failure.
  void SetLen(int32_t len);

  /// Copies len bytes at *offset and advances it; kSmfErrChunkEnd, copying nothing,
  /// when they are not all inside the data (also for a negative offset or len).
  int16_t Get(int32_t* offset, void* dest, int32_t len) const {
    ChunkReader r = Reader(*offset);
    const int16_t err = r.Get(dest, len);
    *offset = r.offset;
    return err;
  }
  /// One byte likewise.
  int16_t Get(int32_t* offset, unsigned char* c) const {
    ChunkReader r = Reader(*offset);
    const int16_t err = r.Get(c);
    *offset = r.offset;
    return err;
  }
  /// Skips count bytes (raises 'asrt' for a negative count). When fewer remain,
  /// *offset stops at the end of the data and kSmfErrChunkEnd is returned.
  int16_t Jump(int32_t* offset, int32_t count) const;

  /// Reads a chunk header and its data at the stream's marker. The length is read
  /// as unsigned 32 bits (at most 2^31 - 1 bytes are held); a chunk cut short by
  /// the end of the file holds only the bytes present, and memory is taken only
  /// for bytes the stream gives.
  /// On an allocation failure: mType 0, the chunk emptied, the error returned.
  int16_t ReadFromStream(LStream* stream);

  /// The data bytes; mHandleSize of them.
  const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(*mHandle); }
  /// A reader over the data, at offset.
  ChunkReader Reader(int32_t offset) const { return ChunkReader{Data(), mHandleSize, offset}; }

  int32_t mType;        // 0 after a failed read
  int32_t mHandleSize;  // data bytes held
  Handle mHandle;       // owned
  int16_t mLockCount;   // resizing is refused while not 0

 protected:
  void Init(int32_t type);
};
