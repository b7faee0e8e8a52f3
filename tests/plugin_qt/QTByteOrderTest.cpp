/*
 * Checks that the big-endian records convert back to native values and hold their most significant
 * byte first in memory.
 */
#include "plugin_qt/QTByteOrder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

template <typename Record>
std::vector<unsigned char> BytesOf(const Record& record) {
  std::vector<unsigned char> bytes(sizeof record);
  // Copies the stored bytes unconverted, so the tests see the memory order itself.
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

TEST(QTByteOrder, RecordsGiveBackTheirNativeValues) {
  for (int32_t v : {0, 1, 16385, 0x10000, -256, 0x11223344, INT32_MIN}) {
    EXPECT_EQ(NativeOf(BigEndianLongOf(v)), v);
    EXPECT_EQ(NativeOf(BigEndianFixedOf(v)), v);
    // The cast keeps the low 16 bits: 0x11223344 becomes 0x3344, and 0x10000 becomes 0.
    EXPECT_EQ(NativeOf(BigEndianShortOf(static_cast<int16_t>(v))), static_cast<int16_t>(v)) << v;
  }
}

TEST(QTByteOrder, RecordsHoldBigEndianBytes) {
  EXPECT_EQ(BytesOf(BigEndianFixedOf(0x10000)), (std::vector<unsigned char>{0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(BytesOf(BigEndianShortOf(2)), (std::vector<unsigned char>{0x00, 0x02}));
  EXPECT_EQ(BytesOf(BigEndianLongOf(16385)), (std::vector<unsigned char>{0x00, 0x00, 0x40, 0x01}));
}

}  // namespace
