/*
 * Checks strings that carry their length in the first byte, the conversions to and from C strings,
 * and the text form of error codes. The length byte sets the limit of 255 characters; a longer
 * path raises an error, while a longer LStr255 is cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/LStr255.h"
#include "platform/PStrings.h"
#include "platform/VyrError.h"

TEST(FSSpec, PathLengths) {
  EXPECT_EQ(FSSpecFromPath(std::string(255, 'a').c_str()).path[0], 255);
  EXPECT_EQ(FSSpecFromPath("").path[0], 0);
  try {
    FSSpecFromPath(std::string(256, 'a').c_str());
    FAIL() << "a 256-character path must raise";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), -1);
  }
  const FSSpec fileSpec = FSSpecFromPath("/tmp/song.mid");
  // The path has 13 characters at indexes 1 to 13, so index 14 is the first byte after them.
  EXPECT_EQ(fileSpec.path[14], 0) << "zero fill after the characters";
}

TEST(FSSpec, ToPathCutsToTheBuffer) {
  const FSSpec fileSpec = FSSpecFromPath("/home/a/b.mid1");  // 14 characters
  char out[5];
  // The size of 5 includes the terminator, leaving room for four characters.
  FSSpecToPath(fileSpec, out, 5);
  EXPECT_STREQ(out, "/hom");
}

TEST(PStrings, PSToCS) {
  const unsigned char p[] = {5, 'h', 'e', 'l', 'l', 'o'};
  char out[8];
  PSToCS(p, out, 3);
  EXPECT_STREQ(out, "hel");
  // Here the limit counts characters without the terminator, so 7 is the most that fits in 8
  // bytes.
  PSToCS(p, out, 7);
  EXPECT_STREQ(out, "hello");
  EXPECT_EQ(PSLength(p), 5);
}

TEST(LStr255, CutsAt255) {
  const std::string long_text(300, 'x');
  LStr255 s(long_text.data(), long_text.size());
  EXPECT_EQ(s.Length(), 255);
  EXPECT_TRUE(LStr255().IsEmpty());
  EXPECT_EQ(LStr255("Piano").View(), "Piano");
}

TEST(VyrError, CodeText) {
  EXPECT_EQ(VyrError::CodeText(kErrAssert), "asrt");
  EXPECT_EQ(VyrError::CodeText(kErrNilPointer), "nilP");
  EXPECT_EQ(VyrError::CodeText(-1), "-1");
  EXPECT_EQ(VyrError::CodeText(-30500), "-30500");
}
