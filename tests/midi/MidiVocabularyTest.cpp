/*
 * Checks the small MIDI helpers with fixed values: status classes, message lengths, 14-bit values,
 * time signatures and powers.
 */
#include <gtest/gtest.h>

#include "midi/MidiVocabulary.h"

TEST(MidiVocabulary, StatusClassification) {
  EXPECT_EQ(MsgFromStatus(0x93), 9);
  EXPECT_TRUE(IsSysCommonMsg(0xF7));
  EXPECT_FALSE(IsSysCommonMsg(0xF8));
  EXPECT_TRUE(IsRealTimeMsg(0xF8));
  EXPECT_TRUE(IsRealTimeMsg(0xFF));
  // 0xC0 >> 4 is 12, and 12 % 8 is 4: the modulo drops the high bit, so status 0x80 has index 0.
  EXPECT_EQ(kVoiceMsgLens[(0xC0 >> 4) % 8], 1);
  EXPECT_EQ(kVoiceMsgLens[(0xE0 >> 4) % 8], 2);
  EXPECT_EQ(kSysCommonMsgLens[0xF1 & 7], 0);
  EXPECT_EQ(kSysCommonMsgLens[0xF2 & 7], 2);
}

TEST(MidiVocabulary, FourteenBitValues) {
  // The low seven bits come first: 0x40 << 7 is 8192.
  EXPECT_EQ(Get14BitValue(0x00, 0x40), 8192);
  unsigned char lsb, msb;
  Set14BitValue(8192, &lsb, &msb);
  EXPECT_EQ(lsb, 0);
  EXPECT_EQ(msb, 0x40);
  Set14BitValue(0xFFFF, &lsb, &msb);
  EXPECT_EQ(lsb, 0x7F);
  EXPECT_EQ(msb, 0x7F);
}

TEST(MidiVocabulary, TimeSignatureAndPower) {
  const unsigned char sixEight[] = {6, 3, 24, 8};
  const TimeSignatureSpec ts = GetTimeSignature(4, sixEight);
  EXPECT_EQ(ts.num, 6);
  // The file stores the denominator as a power of two: 3 gives 8.
  EXPECT_EQ(ts.den, 8);
  const unsigned char fourFour[] = {4, 2};
  EXPECT_EQ(GetTimeSignature(0, fourFour).den, 4);
  EXPECT_EQ(Power(2, 0), 1);
  EXPECT_EQ(Power(2, -3), 1);
  EXPECT_EQ(Power(3, 4), 81);
}
