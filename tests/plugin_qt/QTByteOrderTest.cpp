#include "plugin_qt/QTByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <typename Record>
std::vector<unsigned char> BytesOf(const Record& record) {
  std::vector<unsigned char> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

TEST(QTByteOrder, SwapsAsTheSynthesizerRecordsNeed) {
  EXPECT_EQ(Swap32(0x11223344), 0x44332211);
  EXPECT_EQ(int32_t{Swap16(0x1234)}, 0x3412);
  EXPECT_EQ(int32_t{Swap16(0x00FF)}, -256);  // 0xFF00, widened with its sign
  EXPECT_EQ(NativeToBigEndian32(0x11223344), 0x44332211);
  EXPECT_EQ(NativeToBigEndian16(0x1234), 0x3412);
}

TEST(QTByteOrder, RecordsHoldBigEndianBytes) {
  EXPECT_EQ(BytesOf(BigEndianFixedOf(0x10000)), (std::vector<unsigned char>{0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(BytesOf(BigEndianShortOf(2)), (std::vector<unsigned char>{0x00, 0x02}));
  EXPECT_EQ(BytesOf(BigEndianLongOf(16385)), (std::vector<unsigned char>{0x00, 0x00, 0x40, 0x01}));
}

}  // namespace
