/*
 * Stands in for the program's global allocation functions and counts the calls one chosen thread
 * makes while the trap is armed, then passes them on to the real allocator. Arm picks the thread
 * and zeroes the counters, Disarm stops the counting and Taken reads the result; they share one
 * set of atomics, so only one thread is watched at a time. Where malloc is replaced too, a single
 * operator new adds to both news and mallocs, because Allocate gets its memory through the malloc
 * below; delete and free pair up likewise.
 */
#include "AllocationTrap.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VYR_TRAP_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VYR_TRAP_MALLOC 0
#endif
#endif
#ifndef VYR_TRAP_MALLOC
// Reached only when neither sanitizer check above has set the macro.
#define VYR_TRAP_MALLOC 1
#endif

namespace {
// False from the start, so allocations made before the first Arm are not counted; Watched tests it
// before it looks at the thread.
std::atomic<bool> gArmed{false};
std::atomic<std::thread::id> gWatched{};
std::atomic<int64_t> gNews{0};
std::atomic<int64_t> gDeletes{0};
std::atomic<int64_t> gMallocs{0};
std::atomic<int64_t> gFrees{0};

// Neither may allocate: they run inside the allocation functions.
bool Watched() { return gArmed.load() && std::this_thread::get_id() == gWatched.load(); }
void Count(std::atomic<int64_t>& counter) {
  if (Watched()) ++counter;
}

void* Allocate(std::size_t n) {
  Count(gNews);
  // A request for 0 bytes asks for 1, since malloc(0) may return null and that would be taken for
  // exhausted memory.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t al) {
  Count(gNews);
  void* p = nullptr;
  // posix_memalign refuses alignments below the size of a pointer: with 8-byte pointers, 4 is
  // raised to 8 and 64 stays 64.
  const std::size_t align = std::max(static_cast<std::size_t>(al), sizeof(void*));
  if (posix_memalign(&p, align, n ? n : 1) == 0) return p;
  throw std::bad_alloc();
}

// Serves plain and aligned blocks alike, since free accepts what malloc and posix_memalign return.
void Release(void* p) {
  if (!p) return;
  Count(gDeletes);
  std::free(p);
}
}  // namespace

namespace alloctrap {
// Disarms first so that the old thread does not count into the cleared figures, and arms last so
// that counting starts with the new thread and the zeros in place.
void Arm(std::thread::id thread) {
  gArmed = false;
  gNews = gDeletes = gMallocs = gFrees = 0;
  gWatched = thread;
  gArmed = true;
}

void Disarm() { gArmed = false; }

// Reads the counters one after another, so they fit together only while the watched thread is not
// allocating.
Counts Taken() { return {gNews.load(), gDeletes.load(), gMallocs.load(), gFrees.load()}; }

bool CountsMalloc() { return VYR_TRAP_MALLOC; }
}  // namespace alloctrap

// ---- the replaced allocation functions ----------------------------------------------
// Every form is replaced, so that no block made by one allocator is freed by
// another (a sanitizer's own operator delete would take a malloc'd block for a
// mismatch).

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// The attempt is counted even when it fails and null is returned, as Allocate counts before it
// asks for memory.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& nt) noexcept { return operator new(n, nt); }
void* operator new(std::size_t n, std::align_val_t al) { return AllocateAligned(n, al); }
void* operator new[](std::size_t n, std::align_val_t al) { return AllocateAligned(n, al); }
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(n, al);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t& nt) noexcept {
  return operator new(n, al, nt);
}

// All the forms below ignore the size and alignment they are given, because free needs only the
// pointer.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

#if VYR_TRAP_MALLOC
// glibc's own allocator under its exported internal names: the C functions
// below count, then hand over.
extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t count, std::size_t n);
void* __libc_realloc(void* p, std::size_t n);
void* __libc_memalign(std::size_t align, std::size_t n);
void __libc_free(void* p);

void* malloc(std::size_t n) noexcept {
  Count(gMallocs);
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) noexcept {
  Count(gMallocs);
  return __libc_calloc(count, n);
}
// Counts as one malloc and never as a free, even when the block moves.
void* realloc(void* p, std::size_t n) noexcept {
  Count(gMallocs);
  return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) noexcept {
  Count(gMallocs);
  return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) noexcept {
  Count(gMallocs);
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
  // Rejects anything but a power of two of at least pointer size, before counting: 24 & 23 is 16,
  // so 24 fails, while 32 & 31 is 0. The error is the return value, and out stays untouched.
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  Count(gMallocs);
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept {
  if (p) Count(gFrees);
  __libc_free(p);
}
}  // extern "C"
#endif
