#pragma once
// A growable byte buffer over a handle: read the bytes through *mMacH and the
// count through mLength.
#include <cstdint>

#include "Handles.h"

class UHandle {
 public:
  UHandle();
  ~UHandle();
  UHandle(const UHandle&) = delete;
  UHandle& operator=(const UHandle&) = delete;

  /// Grows by one 16-byte slot when the shortfall is less than a slot, else to
  /// exactly s; shrinking gives memory back. Bytes past the old length are
  /// undefined. When memory is short nothing changes and false is returned.
  bool SetSize(int32_t s);
  bool SetAllocatedMemory(int32_t s);
  bool Append(int32_t dataLen, const void* dataPtr);
  bool AppendString(const char* cstr);

  Handle mMacH;
  int32_t mSlotSize;
  int32_t mLength;
  int32_t mAllocated;
};
