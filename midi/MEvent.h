#pragma once
// One dated MIDI message as the song model stores it, by the thousand, in one
// contiguous array per track. A plain record, copied byte for byte: up to six
// data bytes live inside it, longer data in a block that the record owns.
#include <cstdint>
#include <cstring>

#include "platform/VyrError.h"

class IndTrack;

#pragma pack(push, 1)
struct MEvent {
  static constexpr int16_t kInlineBytes = 6;

  int32_t mDate;      // ticks from the start of the song
  uint8_t mStatus;    // high bit always set
  int16_t mDataLen;   // number of data bytes
  uint8_t mData[8];   // the bytes when mDataLen <= 6, else the block's address
  int32_t mOther;     // index of the paired note event in the track, or -1

  /// Raises 'asrt' for a byte below 0x80, leaving the record unchanged.
  void SetStatus(unsigned char status) {
    VyrAssert(status & 0x80);
    mStatus = status;
  }
  /// Stores l bytes from p, inline when l <= 6, else in a new block. Call it once
  /// on a fresh record. Returns false, storing nothing (mDataLen 0), when the
  /// block cannot be had. Inline: the builder calls it for every event.
  bool SetPrm(int16_t l, const void* p, IndTrack*) {
    if (l > kInlineBytes) return SetBlockPrm(l, p);
    mDataLen = l;
    if (l > 0) std::memcpy(mData, p, static_cast<std::size_t>(l));
    return true;
  }
  /// mDataLen = s and a new block of s bytes; false and mDataLen 0 when memory is short.
  bool Alloc(int32_t s);
  /// Releases an owned block (mDataLen becomes 0); inline data are left alone.
  void Free();

  /// The data bytes: the record itself for up to six, else the owned block.
  unsigned char* DataPtr() {
    return mDataLen <= kInlineBytes ? mData : BlockAddress();
  }
  const unsigned char* DataPtr() const {
    return mDataLen <= kInlineBytes ? mData : BlockAddress();
  }

 private:
  /// SetPrm for data longer than kInlineBytes.
  bool SetBlockPrm(int16_t l, const void* p);
  unsigned char* BlockAddress() const {
    unsigned char* p;
    std::memcpy(&p, mData, sizeof p);  // the area is unaligned
    return p;
  }
  void SetBlockAddress(void* p) { std::memcpy(mData, &p, sizeof p); }
};
#pragma pack(pop)

static_assert(sizeof(void*) <= sizeof(MEvent::mData), "the data area must hold an address");
