#pragma once
// The synthesizer's records hold big-endian values, like those of the file
// formats: these fill them from native values and read them back.
#include <cstdint>
#include <cstring>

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

namespace qt_byte_order {
template <class Record, class Unsigned, void (*Write)(Unsigned, unsigned char*)>
Record Of(Unsigned native) {
  unsigned char bytes[sizeof(Record)];
  Write(native, bytes);
  Record r;
  std::memcpy(&r.bigEndianValue, bytes, sizeof bytes);
  return r;
}
template <class Record>
const unsigned char* BytesOf(const Record& r) {
  return reinterpret_cast<const unsigned char*>(&r.bigEndianValue);
}
}  // namespace qt_byte_order

inline BigEndianShort BigEndianShortOf(int16_t native) {
  return qt_byte_order::Of<BigEndianShort, uint16_t, WriteBE16>(static_cast<uint16_t>(native));
}
inline BigEndianFixed BigEndianFixedOf(int32_t native) {
  return qt_byte_order::Of<BigEndianFixed, uint32_t, WriteBE32>(static_cast<uint32_t>(native));
}
inline BigEndianLong BigEndianLongOf(int32_t native) {
  return qt_byte_order::Of<BigEndianLong, uint32_t, WriteBE32>(static_cast<uint32_t>(native));
}
inline int16_t NativeOf(BigEndianShort r) { return static_cast<int16_t>(ReadBE16(qt_byte_order::BytesOf(r))); }
inline int32_t NativeOf(BigEndianFixed r) { return static_cast<int32_t>(ReadBE32(qt_byte_order::BytesOf(r))); }
inline int32_t NativeOf(BigEndianLong r) { return static_cast<int32_t>(ReadBE32(qt_byte_order::BytesOf(r))); }
