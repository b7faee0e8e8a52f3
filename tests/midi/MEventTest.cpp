/*
 * Checks how an event holds its parameter bytes and its status. SetPrm keeps up to six bytes in
 * the event itself and puts seven or more in a separate block, DataPtr leads to either place, and
 * Free gives back blocks only. Each event starts from Fresh, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "midi/MEvent.h"
#include "platform/Handles.h"
#include "platform/VyrError.h"

namespace {
MEvent Fresh() {
  MEvent e;
  std::memset(&e, 0, sizeof e);
  e.mOther = -1;
  return e;
}
}  // namespace

TEST(MEvent, SixBytesInlineSevenInABlock) {
  const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7};
  MEvent six = Fresh();
  six.SetPrm(6, bytes, nullptr);
  EXPECT_EQ(six.DataPtr(), six.mData);
  EXPECT_EQ(std::memcmp(six.DataPtr(), bytes, 6), 0);

  MEvent seven = Fresh();
  ASSERT_TRUE(seven.SetPrm(7, bytes, nullptr));
  EXPECT_NE(seven.DataPtr(), seven.mData);
  EXPECT_EQ(GetPtrSize(reinterpret_cast<Ptr>(seven.DataPtr())), 7);
  EXPECT_EQ(std::memcmp(seven.DataPtr(), bytes, 7), 0);
  // The seven bytes live in a block that this event owns, so it must be freed here.
  seven.Free();
}

// The record is packed: fields are copied out before GoogleTest binds references to them.
TEST(MEvent, FreeReleasesOnlyBlocks) {
  MEvent two = Fresh();
  two.SetPrm(2, "ab", nullptr);
  two.Free();
  // Inline data has no block to release, so even the length survives Free.
  EXPECT_EQ(int16_t{two.mDataLen}, 2);

  unsigned char twenty[20] = {};
  MEvent big = Fresh();
  big.SetPrm(20, twenty, nullptr);
  big.Free();
  EXPECT_EQ(int16_t{big.mDataLen}, 0);
  big.Free();  // a second Free does nothing
  EXPECT_EQ(int16_t{big.mDataLen}, 0);
}

TEST(MEvent, SetStatusNeedsTheHighBit) {
  MEvent e = Fresh();
  e.SetStatus(0x80);
  EXPECT_EQ(e.mStatus, 0x80);
  try {
    e.SetStatus(0x7F);
    FAIL() << "a data byte is no status";
  } catch (const VyrError& err) {
    EXPECT_EQ(err.Code(), kErrAssert);
  }
  // The refused value must leave the earlier status in place.
  EXPECT_EQ(e.mStatus, 0x80);
}
