#include "MEvent.h"

#include "platform/Handles.h"
#include "platform/VyrError.h"

void MEvent::SetStatus(unsigned char status) {
  VyrAssert(status & 0x80);
  mStatus = status;
}

bool MEvent::SetPrm(int16_t l, const void* p, IndTrack*) {
  if (l <= kInlineBytes) {
    mDataLen = l;
    if (l > 0) std::memcpy(mData, p, static_cast<std::size_t>(l));
    return true;
  }
  if (!Alloc(l)) return false;
  std::memcpy(BlockAddress(), p, static_cast<std::size_t>(l));
  return true;
}

bool MEvent::Alloc(int32_t s) {
  Ptr block = NewPtr(s);
  if (!block) {
    mDataLen = 0;
    return false;
  }
  mDataLen = static_cast<int16_t>(s);
  SetBlockAddress(block);
  return true;
}

void MEvent::Free() {
  if (mDataLen <= kInlineBytes) return;
  if (unsigned char* block = BlockAddress()) DisposePtr(reinterpret_cast<Ptr>(block));
  SetBlockAddress(nullptr);
  mDataLen = 0;
}
