#pragma once
// A fixed ring of bytes. It takes no lock: its owner serialises Put and Get.
// Only the byte count may be read from another thread at any time.
#include <atomic>
#include <cstdint>

class XBuffer {
 public:
  /// A ring of s bytes, empty; a ring whose storage cannot be had holds nothing.
  explicit XBuffer(int32_t s);
  virtual ~XBuffer();
  XBuffer(const XBuffer&) = delete;
  XBuffer& operator=(const XBuffer&) = delete;

  /// Forgets every stored byte; the storage stays.
  void SetEmpty();
  /// Stores c; false (nothing stored) when full.
  int16_t Put(char c);
  /// Takes the oldest byte; false when empty.
  int16_t Get(char& c);
  /// Stores bytes until len are written or the ring is full; returns how many.
  int32_t Put(const void* p, int32_t len);
  /// Takes bytes until len are read or the ring is empty; returns how many.
  int32_t Get(void* p, int32_t len);

  /// Bytes stored; safe to read from any thread (a hint while others write).
  int32_t GetCount() const { return mCount.load(std::memory_order_acquire); }
  int32_t GetSize() const { return mSize; }

 private:
  int32_t mHead = 0;   // where the next byte is written
  int32_t mQueue = 0;  // where the next byte is read
  std::atomic<int32_t> mCount{0};
  int32_t mSize = 0;
  char* mStorage = nullptr;
};
