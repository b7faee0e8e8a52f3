/*
 * Tracks the used length apart from the allocated size, so that small appends need not each resize
 * the handle. Append reserves room through SetSize before it copies.
 */
#include "UHandle.h"

#include <cstring>

#include "VyrError.h"

UHandle::UHandle() : mMacH(NewHandle(16)), mSlotSize(16), mLength(0), mAllocated(16) {
  if (!mMacH) throw VyrError(kErrNilPointer);
}

UHandle::~UHandle() { DisposeHandle(mMacH); }

bool UHandle::SetSize(int32_t s) {
  if (s == mLength) return true;
  if (s > mLength) {
    if (s > mAllocated) {
      // With 16 allocated, a need of 20 grows to 32, but 40 to exactly 40.
      const int32_t grown = (s - mAllocated < mSlotSize) ? mAllocated + mSlotSize : s;
      if (!SetAllocatedMemory(grown)) return false;
    }
  } else if (!SetAllocatedMemory(s)) {
    return false;
  }
  mLength = s;
  return true;
}

bool UHandle::SetAllocatedMemory(int32_t s) {
  SetHandleSize(mMacH, s);
  if (MemError() != kNoErr) return false;
  mAllocated = s;
  return true;
}

bool UHandle::Append(int32_t dataLen, const void* dataPtr) {
  const int32_t oldLength = mLength;
  if (!SetSize(mLength + dataLen)) return false;
  // The handle is dereferenced only after SetSize, since resizing may move the block.
  BlockMoveData(dataPtr, *mMacH + oldLength, dataLen);
  return true;
}

bool UHandle::AppendString(const char* cstr) {
  return Append(static_cast<int32_t>(std::strlen(cstr)), cstr);
}
