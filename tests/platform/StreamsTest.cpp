/*
 * Checks reading from a file and from bytes in memory through a marker that each read moves
 * forward. Running out of data is a short count and not an error, while a file that could not be
 * opened gives an error and no bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/LFileStream.h"
#include "support/TempFile.h"

TEST(LFileStream, ShortReadAtTheEndIsNoError) {
  const TempFile file(std::string_view("0123456789ABCDEF"));
  const FSSpec fileSpec = FSSpecFromPath(file.Path().c_str());
  LFileStream stream(&fileSpec);
  ASSERT_TRUE(stream.IsOpen());
  EXPECT_EQ(stream.BytesLeft(), 16);
  stream.SetMarker(8, streamFrom_Start);
  EXPECT_EQ(stream.BytesLeft(), 8);
  char buf[20];
  // The count goes in as the bytes wanted and comes back as the bytes read: 20 asked at marker 8
  // of 16 gives 8. It must be set again before the next call.
  int32_t count = 20;
  EXPECT_EQ(stream.GetBytes(buf, count), 0);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(stream.BytesLeft(), 0);
  EXPECT_EQ(std::string(buf, 8), "89ABCDEF");
  count = 20;
  EXPECT_EQ(stream.GetBytes(buf, count), 0);
  EXPECT_EQ(count, 0);
  stream.SetMarker(-4, streamFrom_End);
  EXPECT_EQ(stream.GetMarker(), 12);
  stream.SetMarker(-2, streamFrom_Marker);
  // The marker was 12 and moved back by 2, so reading starts at offset 10, the character A.
  EXPECT_EQ(stream.ReadData(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "ABC");
}

TEST(LFileStream, MissingFileReadsNothing) {
  const FSSpec fileSpec = FSSpecFromPath("/nonexistent/vyr/file.mid");
  LFileStream stream(&fileSpec);
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_NE(stream.OpenError(), 0);
  char buf[8];
  int32_t count = 8;
  EXPECT_NE(stream.GetBytes(buf, count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stream.ReadData(buf, 8), 0);
  EXPECT_EQ(stream.BytesLeft(), -1);
}

TEST(LDataStream, ReadsWithinItsBytes) {
  const char bytes[] = "MThd";
  LDataStream stream(bytes, 4);
  char buf[8];
  EXPECT_EQ(stream.ReadData(buf, 8), 4);
  EXPECT_EQ(stream.ReadData(buf, 8), 0);
  // A marker beyond the end is held at the length, here 4.
  stream.SetMarker(100, streamFrom_Start);
  EXPECT_EQ(stream.GetMarker(), 4);
  stream.SetMarker(1, streamFrom_Start);
  EXPECT_EQ(stream.ReadData(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "Th");
}
