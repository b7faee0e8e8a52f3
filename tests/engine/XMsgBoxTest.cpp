/*
 * Exercises the byte ring XBuffer and the message box XMsgBox, which stores each message as a
 * 4-byte length followed by its payload. The tests fill boxes to the exact byte, make frames wrap
 * round the end of the storage, and check what a refused, empty or overlong message leaves behind.
 * The last one runs a producer and a consumer thread on one box and verifies that messages arrive
 * whole and in order.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/msgbox/XBuffer.h"
#include "engine/msgbox/XMsgBox.h"

namespace {
// After the leading 1 the bytes depend on i, so a message that is lost, repeated or mixed with its
// neighbour fails the comparison.
std::array<char, 11> KaraokeMsg(int i) {
  std::array<char, 11> m{};
  m[0] = 1;
  for (int k = 1; k < 11; ++k) m[k] = char(i * 7 + k);
  return m;
}
}  // namespace

TEST(XBuffer, PutGetWrapAndPartialWrites) {
  XBuffer b(5);
  const char in[] = "abcdefg";
  EXPECT_EQ(b.Put(in, 7), 5);  // writes what fits
  char c;
  EXPECT_EQ(b.Put('x'), 0);
  ASSERT_TRUE(b.Get(c));
  EXPECT_EQ(c, 'a');
  EXPECT_TRUE(b.Put('f'));  // wraps to index 0
  // Zeroed so that the five bytes read form a terminated string; asking for 8 returns just what is
  // there.
  char out[8] = {};
  EXPECT_EQ(b.Get(out, 8), 5);
  EXPECT_STREQ(out, "bcdef");
  EXPECT_FALSE(b.Get(c));
  b.Put("zz", 2);
  b.SetEmpty();
  EXPECT_EQ(b.GetCount(), 0);
}

// A frame takes 4 + 11 = 15 bytes, and 273 of them fill 4095 of 4096. Reading one makes room for
// exactly one more, number 274; number 273 was refused and so is missing from the order read back.
TEST(XMsgBox, KaraokeBoxHolds273AndRefusesThe274th) {
  XMsgBox box(4096);
  for (int i = 0; i < 273; ++i) ASSERT_TRUE(box.PutMessage(11, KaraokeMsg(i).data())) << i;
  EXPECT_FALSE(box.PutMessage(11, KaraokeMsg(273).data()));
  char tmp[256];
  int32_t len = 0;
  ASSERT_TRUE(box.GetMessageA(256, len, tmp));
  EXPECT_EQ(len, 11);
  EXPECT_EQ(std::memcmp(tmp, KaraokeMsg(0).data(), 11), 0);
  EXPECT_TRUE(box.PutMessage(11, KaraokeMsg(274).data()));
  EXPECT_FALSE(box.PutMessage(11, KaraokeMsg(275).data()));
  // Everything comes out in order, whole, across the wrap of the ring.
  for (int i = 1; i < 273; ++i) {
    ASSERT_TRUE(box.GetMessageA(256, len, tmp));
    ASSERT_EQ(std::memcmp(tmp, KaraokeMsg(i).data(), 11), 0) << i;
  }
  ASSERT_TRUE(box.GetMessageA(256, len, tmp));
  EXPECT_EQ(std::memcmp(tmp, KaraokeMsg(274).data(), 11), 0);
  EXPECT_FALSE(box.HasMessage());
}

TEST(XMsgBox, ExactFitZeroLengthAndEmpty) {
  XMsgBox box(20);
  char payload[16] = {1, 2, 3};
  EXPECT_FALSE(box.PutMessage(17, payload));  // 21 > 20
  EXPECT_TRUE(box.PutMessage(16, payload));   // 20 == 20: accepted
  // Even an empty payload needs 4 bytes for its length, and the box is full.
  EXPECT_FALSE(box.PutMessage(0, payload));   // no room for a length
  char tmp[16];
  int32_t len = -5;
  ASSERT_TRUE(box.GetMessageA(16, len, tmp));
  EXPECT_EQ(len, 16);
  // With length 0 no payload is read, so a null pointer is accepted.
  EXPECT_TRUE(box.PutMessage(0, nullptr));
  len = -5;
  EXPECT_TRUE(box.GetMessageA(16, len, tmp));
  EXPECT_EQ(len, 0);
  len = 42;
  EXPECT_FALSE(box.GetMessageA(16, len, tmp));
  EXPECT_EQ(len, 42) << "an empty box leaves len untouched";
  EXPECT_FALSE(box.PutMessage(-1, payload));
}

TEST(XMsgBox, FramesWrappingTheEndOfTheRingReadBackIntact) {
  // Shift the start of the frames by every offset so that both the length
  // field and the payload get split across the end of the storage.
  for (int shift = 0; shift < 13; ++shift) {
    XMsgBox box(13);
    char junk[9] = {};
    char tmp[16];
    int32_t len;
    if (shift > 0) {
      // A junk frame of n bytes moves the start by n + 4. At shift 1 the start is 4 and the
      // payload splits, at 8 to 12 and 0; at shift 7 it is 10 and the length field splits. The cap
      // of 9 is the largest payload that fits, and its 13-byte frame brings the start back to 0.
      ASSERT_TRUE(box.PutMessage(shift > 9 ? 9 : shift - 1, junk));
      ASSERT_TRUE(box.GetMessageA(16, len, tmp));
    }
    const char msg[6] = {'w', 'r', 'a', 'p', '!', '?'};
    ASSERT_TRUE(box.PutMessage(6, msg)) << shift;
    ASSERT_TRUE(box.GetMessageA(16, len, tmp)) << shift;
    EXPECT_EQ(len, 6);
    EXPECT_EQ(std::memcmp(tmp, msg, 6), 0) << shift;
  }
}

TEST(XMsgBox, OverlongMessageIsDiscardedAndTheNextOneRead) {
  XMsgBox box(64);
  const char big[20] = "twenty bytes long..";
  const char small[3] = {'o', 'k', '!'};
  box.PutMessage(20, big);
  box.PutMessage(3, small);
  char tmp[8];
  int32_t len = 0;
  // The call fails and sets len to 0, yet it consumes the 20-byte message; otherwise the box would
  // be stuck on it.
  EXPECT_FALSE(box.GetMessageA(8, len, tmp));
  EXPECT_EQ(len, 0);
  ASSERT_TRUE(box.HasMessage());
  ASSERT_TRUE(box.GetMessageA(8, len, tmp));
  EXPECT_EQ(len, 3);
  EXPECT_EQ(std::memcmp(tmp, small, 3), 0);
}

TEST(XMsgBox, SetEmptyDropsEverything) {
  XMsgBox box(64);
  box.PutMessage(3, "abc");
  box.PutMessage(3, "def");
  box.SetEmpty();
  EXPECT_FALSE(box.HasMessage());
}

TEST(XMsgBox, ProducerAndConsumerThreadsKeepFramesWhole) {
  XMsgBox box(4096);
  constexpr int kMessages = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    // i advances only when the box took the message, so a full box means a retry and not a gap.
    // Nearly 240,000 bytes pass through 4096, so the ring wraps dozens of times.
    for (int i = 0; i < kMessages;) {
      int32_t msg[3] = {i, i * 3, ~i};
      const int32_t len = 4 + (i % 3) * 4;  // 4, 8 or 12 bytes
      if (box.PutMessage(len, msg)) {
        ++i;
      } else {
        std::this_thread::yield();
      }
    }
    done = true;
  });
  int next = 0;
  while (next < kMessages) {
    if (!box.HasMessage()) {
      std::this_thread::yield();
      continue;
    }
    int32_t msg[3];
    int32_t len = 0;
    // Once HasMessage is true the read must succeed: a length visible before its payload would
    // fail here or in the checks below.
    ASSERT_TRUE(box.GetMessageA(sizeof msg, len, msg));
    ASSERT_EQ(len, 4 + (next % 3) * 4);
    ASSERT_EQ(msg[0], next);
    if (len >= 8) {
      ASSERT_EQ(msg[1], next * 3);
    }
    if (len == 12) {
      ASSERT_EQ(msg[2], ~next);
    }
    ++next;
  }
  producer.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(box.HasMessage());
}
