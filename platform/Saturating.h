#pragma once
// Saturating integer arithmetic for time values: a result beyond the type's
// range sticks at its bound instead of wrapping around.
#include <cstdint>
#include <limits>

/// v clamped to the range of T.
template <class T>
constexpr T SaturateTo(__int128 v) {
  if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  return static_cast<T>(v);
}

constexpr int64_t SaturatingAdd(int64_t a, int64_t b) { return SaturateTo<int64_t>(__int128{a} + b); }
constexpr int64_t SaturatingMul(int64_t a, int64_t b) { return SaturateTo<int64_t>(__int128{a} * b); }
