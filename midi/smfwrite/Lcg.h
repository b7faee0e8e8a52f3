#pragma once
// Repeatable pseudo-random numbers for generated test and benchmark files: a
// small linear congruential generator, the same sequence on every machine.
#include <cstdint>

namespace smf {

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : mState(seed) {}
  /// A number in [0, bound).
  uint32_t Next(uint32_t bound) {
    mState = mState * 1664525u + 1013904223u;
    return (mState >> 8) % bound;
  }

 private:
  uint32_t mState;
};

}  // namespace smf
