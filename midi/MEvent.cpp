/*
 * Stores an event's data bytes in a block of their own: SetBlockPrm has Alloc make the block, then
 * copies into it.
 */
#include "MEvent.h"

#include "platform/Handles.h"

bool MEvent::SetBlockPrm(int16_t l, const void* p) {
  if (!Alloc(l)) return false;
  std::memcpy(BlockAddress(), p, static_cast<std::size_t>(l));
  return true;
}

bool MEvent::Alloc(int32_t s) {
  Ptr block = NewPtr(s);
  if (!block) {
    // On failure the length becomes 0 and SetBlockPrm copies nothing.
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
