/*
 * Allocates blocks with a hidden header in front that holds their size, and handles that are small
 * cells pointing at such blocks. Blocks made here must be released or resized here, because the
 * address handed out is not the one malloc returned. Allocation results go into a per-thread error
 * value that MemError reads.
 */
#include "Handles.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

thread_local int16_t tMemError = kNoErr;

// The size header keeps the handed-out address aligned for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

int32_t& SizeOf(Ptr p) { return *reinterpret_cast<int32_t*>(p - kHeader); }

// Its only member sits at offset 0, so a Handle is also the address malloc gave for the cell, and
// DisposeHandle can cast it back.
struct HandleCell {
  Ptr mPtr;
};

}  // namespace

Ptr NewPtr(int32_t n) {
  if (n < 0) {
    tMemError = kMemFullErr;
    return nullptr;
  }
  // The sum is made in size_t, so even the largest n cannot overflow. A size of 0 still yields a
  // non-null block.
  auto* raw = static_cast<signed char*>(std::malloc(kHeader + static_cast<std::size_t>(n)));
  if (!raw) {
    tMemError = kMemFullErr;
    return nullptr;
  }
  tMemError = kNoErr;
  Ptr p = raw + kHeader;
  SizeOf(p) = n;
  return p;
}

void DisposePtr(Ptr p) {
  if (p) std::free(p - kHeader);
}

int32_t GetPtrSize(Ptr p) { return p ? SizeOf(p) : 0; }

Handle NewHandle(int32_t theSize) {
  auto* cell = static_cast<HandleCell*>(std::malloc(sizeof(HandleCell)));
  if (!cell) {
    tMemError = kMemFullErr;
    return nullptr;
  }
  // NewPtr records the error itself, so the failure path only frees the cell.
  cell->mPtr = NewPtr(theSize);
  if (!cell->mPtr) {
    std::free(cell);
    return nullptr;
  }
  return &cell->mPtr;
}

void DisposeHandle(Handle h) {
  if (!h) return;
  DisposePtr(*h);
  std::free(reinterpret_cast<HandleCell*>(h));
}

void SetHandleSize(Handle h, int32_t newSize) {
  if (!h) {
    tMemError = kMemFullErr;
    return;
  }
  if (newSize < 0 || !*h) {
    Ptr fresh = NewPtr(newSize);
    if (fresh) *h = fresh;  // else the old block stays; MemError tells the caller
    return;
  }
  // realloc cuts a block in place and may grow it in place: a large block made
  // its final size after being filled is not copied.
  auto* raw = static_cast<signed char*>(std::realloc(*h - kHeader, kHeader + static_cast<std::size_t>(newSize)));
  if (!raw) {
    tMemError = kMemFullErr;
    return;
  }
  tMemError = kNoErr;
  *h = raw + kHeader;
  // realloc carried the old size along in the header, so it is rewritten.
  SizeOf(*h) = newSize;
}

int32_t GetHandleSize(Handle h) { return h ? GetPtrSize(*h) : 0; }

int16_t MemError() { return tMemError; }

void BlockMoveData(const void* src, void* dst, int32_t n) {
  if (n > 0) std::memcpy(dst, src, static_cast<std::size_t>(n));
}

void PrefaultBlock(void* p, int32_t n) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // Start rounds up and end rounds down, leaving only whole pages inside the block: with 4096-byte
  // pages, p = 0x1100 and n = 0x3000 give 0x2000 to 0x4000.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(n < 0 ? 0 : n)) & ~(page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

void my_memset(void* p, int c, int32_t n) {
  if (n > 0) std::memset(p, c, static_cast<std::size_t>(n));
}

uint32_t MillisecondCounter() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int64_t MonotonicNanoseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

int32_t TickCount() {
  // 64-bit intermediate: the product cannot overflow before the counter wraps.
  return static_cast<int32_t>(static_cast<uint64_t>(MillisecondCounter()) * 60 / 1000);
}
