#pragma once
// Pointer blocks that know their size, and relocatable handles over them.
// A failed allocation answers nil (and MemError() reports memFullErr on this
// thread); nothing is ever written through a block that could not be had.
#include <cstdint>

using Ptr = signed char*;
using Handle = signed char**;

constexpr int16_t kNoErr = 0;
constexpr int16_t kMemFullErr = -108;

/// A block of n bytes whose size GetPtrSize can tell from its address; nil when
/// n is negative or memory is short.
Ptr NewPtr(int32_t n);
void DisposePtr(Ptr p);  // nil is allowed
int32_t GetPtrSize(Ptr p);

/// A cell holding the address of a block of theSize bytes; nil when memory is short.
Handle NewHandle(int32_t theSize);
void DisposeHandle(Handle h);  // nil is allowed
/// Replaces the block by one of newSize bytes keeping the common prefix. On failure
/// the old block stays in place and MemError() reports memFullErr.
void SetHandleSize(Handle h, int32_t newSize);
int32_t GetHandleSize(Handle h);

// Blocks never move behind the caller's back, so locking has no effect.
inline void HLock(Handle) {}
inline void HLockHi(Handle) {}
inline void HUnlock(Handle) {}
inline signed char HGetState(Handle) { return 0; }
inline void HSetState(Handle, signed char) {}

/// The result of the calling thread's last allocation: kNoErr or kMemFullErr.
int16_t MemError();

void BlockMoveData(const void* src, void* dst, int32_t n);
/// Makes the pages of n bytes at p resident at once, for a large block about to
/// be filled: one call instead of a fault per page. Does nothing where the
/// system cannot.
void PrefaultBlock(void* p, int32_t n);
void my_memset(void* p, int c, int32_t n);

/// Time since an arbitrary start in ticks of 1/60 s, from a 32-bit millisecond
/// counter that wraps.
int32_t TickCount();
/// The 32-bit wrapping millisecond counter under TickCount.
uint32_t MillisecondCounter();
/// The monotonic clock (CLOCK_MONOTONIC) in nanoseconds, 64 bits: never wraps.
int64_t MonotonicNanoseconds();
