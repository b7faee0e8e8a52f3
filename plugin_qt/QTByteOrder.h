#pragma once
// The synthesizer's records are big-endian, like those of the file formats:
// these fill them from native values.
#include <cstdint>

#include "platform/ByteOrder.h"

struct BigEndianShort {
  int16_t bigEndianValue;
};
/// A 16.16 fixed-point number in big-endian order.
struct BigEndianFixed {
  int32_t bigEndianValue;
};
struct BigEndianLong {
  int32_t bigEndianValue;
};

inline int32_t NativeToBigEndian32(int32_t value) {
  if constexpr (std::endian::native == std::endian::little) return Swap32(value);
  return value;
}
inline int16_t NativeToBigEndian16(int16_t value) {
  if constexpr (std::endian::native == std::endian::little) return Swap16(value);
  return value;
}
inline BigEndianShort BigEndianShortOf(int16_t native) { return {NativeToBigEndian16(native)}; }
inline BigEndianFixed BigEndianFixedOf(int32_t native) { return {NativeToBigEndian32(native)}; }
inline BigEndianLong BigEndianLongOf(int32_t native) { return {NativeToBigEndian32(native)}; }
