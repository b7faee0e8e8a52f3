/*
 * Stores bytes in a ring with a write index, a read index and an atomic count. The count alone
 * tells full from empty, since the two indices are equal in both cases.
 */
#include "engine/msgbox/XBuffer.h"

#include "platform/Handles.h"

XBuffer::XBuffer(int32_t s) {
  mStorage = reinterpret_cast<char*>(NewPtr(s));
  // With size 0, Put finds the ring full at once and never touches the missing storage.
  mSize = mStorage ? s : 0;
}

XBuffer::~XBuffer() {
  DisposePtr(reinterpret_cast<Ptr>(mStorage));
  mSize = 0;
  mCount.store(0, std::memory_order_relaxed);
}

void XBuffer::SetEmpty() {
  mHead = 0;
  mQueue = 0;
  mCount.store(0, std::memory_order_release);
}

int16_t XBuffer::Put(char c) {
  if (mCount.load(std::memory_order_relaxed) >= mSize) return false;
  mStorage[mHead] = c;
  // In a ring of 4 bytes, index 3 is followed by 0.
  if (++mHead == mSize) mHead = 0;
  mCount.fetch_add(1, std::memory_order_release);
  return true;
}

int16_t XBuffer::Get(char& c) {
  if (mCount.load(std::memory_order_acquire) == 0) return false;
  c = mStorage[mQueue];
  if (++mQueue == mSize) mQueue = 0;
  mCount.fetch_sub(1, std::memory_order_release);
  return true;
}

int32_t XBuffer::Put(const void* p, int32_t len) {
  const char* src = static_cast<const char*>(p);
  int32_t n = 0;
  while (n < len && Put(src[n])) ++n;
  return n;
}

int32_t XBuffer::Get(void* p, int32_t len) {
  char* dst = static_cast<char*>(p);
  int32_t n = 0;
  while (n < len && Get(dst[n])) ++n;
  return n;
}
