#pragma once
// File data are big-endian; these turn a value read as raw bytes into the
// machine's order.
#include <bit>
#include <cstdint>

inline int32_t Swap32(int32_t value) {
  return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value)));
}
inline int16_t Swap16(int16_t value) {
  return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(value)));
}

inline int32_t BigEndianToNative32(int32_t be) {
  if constexpr (std::endian::native == std::endian::little) return Swap32(be);
  return be;
}
inline int16_t BigEndianToNative16(int16_t be) {
  if constexpr (std::endian::native == std::endian::little) return Swap16(be);
  return be;
}
