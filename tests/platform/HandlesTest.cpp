/*
 * Checks the handle and pointer blocks, the big-endian readers and writers, the growth of UHandle
 * and the tick counter, each through plain calls and without files. A test that makes a block by
 * hand also disposes of it. The memory calls report through MemError, so the tests read it
 * straight after the call they ask about, before another memory call can change it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Handles.h"
#include "platform/UHandle.h"

TEST(Handles, SetHandleSizeKeepsPrefixAndCell) {
  Handle h = NewHandle(10);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "0123456789", 10);
  SetHandleSize(h, 4);
  EXPECT_EQ(GetHandleSize(h), 4);
  // Growing back to 10 promises only the four bytes that survived the shrink, so bytes 4 to 9 are
  // left out of the later comparison too.
  EXPECT_EQ(std::memcmp(*h, "0123", 4), 0);
  SetHandleSize(h, 10);
  EXPECT_EQ(GetHandleSize(h), 10);
  EXPECT_EQ(std::memcmp(*h, "0123", 4), 0);
  EXPECT_EQ(MemError(), kNoErr);
  DisposeHandle(h);
}

TEST(Handles, PointerBlocksKnowTheirSize) {
  // A block of zero bytes is still a real block: it has an address, reports size 0 and is disposed
  // of like the others.
  Ptr empty = NewPtr(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetPtrSize(empty), 0);
  Ptr p = NewPtr(33);
  EXPECT_EQ(GetPtrSize(p), 33);
  DisposePtr(p);
  DisposePtr(empty);
}

TEST(Handles, FailedAllocationIsReportedAndKeepsTheOldBlock) {
  EXPECT_EQ(NewPtr(-1), nullptr);
  EXPECT_EQ(MemError(), kMemFullErr);
  Handle h = NewHandle(4);
  std::memcpy(*h, "abcd", 4);
  Ptr before = *h;
  // A refused resize must leave both the cell and the block alone: *h is the same address
  // afterwards, with the old size and the old bytes.
  SetHandleSize(h, -5);
  EXPECT_EQ(MemError(), kMemFullErr);
  EXPECT_EQ(*h, before);
  EXPECT_EQ(GetHandleSize(h), 4);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  DisposeHandle(h);
}

TEST(ByteOrder, BigEndianFileValues) {
  const unsigned char bytes[4] = {0x4D, 0x54, 0x68, 0xE2};
  EXPECT_EQ(ReadBE32(bytes), 0x4D5468E2u);
  EXPECT_EQ(ReadBE24(bytes + 1), 0x5468E2u);
  EXPECT_EQ(ReadBE16(bytes + 2), 0x68E2u);
  EXPECT_EQ(static_cast<int16_t>(ReadBE16(bytes + 2)), 0x68E2) << "no sign from a high byte below 0x80";
  const unsigned char division[2] = {0xE2, 0x50};
  // 0xE250 has its top bit set, so as a signed 16-bit value it is 57936 - 65536 = -7600.
  EXPECT_EQ(static_cast<int16_t>(ReadBE16(division)), static_cast<int16_t>(0xE250));
  unsigned char out[4] = {};
  WriteBE32(0x11223344, out);
  EXPECT_EQ(ReadBE32(out), 0x11223344u);
  EXPECT_EQ(out[0], 0x11);
  WriteBE16(0xABCD, out);
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(out[1], 0xCD);
}

TEST(UHandle, GrowthPolicy) {
  UHandle u;
  EXPECT_EQ(u.mAllocated, 16);
  // From 16, a request for 20 is 4 short, less than a slot of 16, hence 32. From 32, a request for
  // 100 is 68 short, hence exactly 100.
  u.SetSize(20);  // short by less than a slot: one more slot
  EXPECT_EQ(u.mAllocated, 32);
  u.SetSize(100);  // short by more: exactly what is asked
  EXPECT_EQ(u.mAllocated, 100);
  u.SetSize(10);  // shrinking gives memory back
  EXPECT_EQ(u.mAllocated, 10);
  EXPECT_EQ(u.mLength, 10);
}

TEST(UHandle, AppendStringHasNoTerminator) {
  UHandle u;
  u.AppendString("abc");
  u.Append(2, "de");
  EXPECT_EQ(u.mLength, 5);
  EXPECT_EQ(std::memcmp(*u.mMacH, "abcde", 5), 0);
}

TEST(TickCount, SixtiethsOfTheMillisecondCounter) {
  const int64_t expected = static_cast<int64_t>(MillisecondCounter()) * 60 / 1000;
  // Going through uint32_t before widening keeps a count with its top bit set from turning
  // negative. The two clocks are read one after the other, so the test allows 60 ticks, one
  // second, between them.
  const int64_t ticks = static_cast<uint32_t>(TickCount());
  EXPECT_NEAR(static_cast<double>(ticks), static_cast<double>(expected), 60.0);
}
