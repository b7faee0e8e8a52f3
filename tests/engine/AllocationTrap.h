#pragma once
// Counts the heap allocations and frees made on one chosen thread, in the
// spirit of a real-time allocation trap. Linking AllocationTrap.cpp replaces
// the global operator new and delete of the whole test binary (and, in a build
// without a sanitizer, malloc and its family): link it into a binary of its own.
#include <cstdint>
#include <ostream>
#include <thread>

namespace alloctrap {

struct Counts {
  int64_t news = 0;     // operator new, every form
  int64_t deletes = 0;  // operator delete of a non-null pointer, every form
  int64_t mallocs = 0;  // malloc, calloc, realloc and the aligned forms
  int64_t frees = 0;    // free of a non-null pointer
  bool operator==(const Counts&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << c.news << " new, " << c.deletes << " delete, " << c.mallocs << " malloc, " << c.frees << " free";
}

/// Counts from now on what thread does, from zero.
void Arm(std::thread::id thread);
/// Stops counting; the counts stay readable.
void Disarm();
/// What was counted since the last Arm.
Counts Taken();
/// Whether the C allocation functions are counted too. A sanitizer brings its
/// own malloc, which the trap must not displace: then only operator new and
/// delete are (the sanitizers let the program replace those).
bool CountsMalloc();

}  // namespace alloctrap
