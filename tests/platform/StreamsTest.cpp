#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/LFileStream.h"

namespace {
std::string WriteTempFile(const std::string& bytes) {
  char name[] = "/tmp/vyr_stream_XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  return name;
}
}  // namespace

TEST(LFileStream, ShortReadAtTheEndIsNoError) {
  const std::string path = WriteTempFile("0123456789ABCDEF");
  const FSSpec fileSpec = FSSpecFromPath(path.c_str());
  LFileStream stream(&fileSpec);
  ASSERT_TRUE(stream.IsOpen());
  stream.SetMarker(8, streamFrom_Start);
  char buf[20];
  int32_t count = 20;
  EXPECT_EQ(stream.GetBytes(buf, count), 0);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(std::string(buf, 8), "89ABCDEF");
  count = 20;
  EXPECT_EQ(stream.GetBytes(buf, count), 0);
  EXPECT_EQ(count, 0);
  stream.SetMarker(-4, streamFrom_End);
  EXPECT_EQ(stream.GetMarker(), 12);
  stream.SetMarker(-2, streamFrom_Marker);
  EXPECT_EQ(stream.ReadData(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "ABC");
  unlink(path.c_str());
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
}

TEST(LDataStream, ReadsWithinItsBytes) {
  const char bytes[] = "MThd";
  LDataStream stream(bytes, 4);
  char buf[8];
  EXPECT_EQ(stream.ReadData(buf, 8), 4);
  EXPECT_EQ(stream.ReadData(buf, 8), 0);
  stream.SetMarker(100, streamFrom_Start);
  EXPECT_EQ(stream.GetMarker(), 4);
  stream.SetMarker(1, streamFrom_Start);
  EXPECT_EQ(stream.ReadData(buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "Th");
}
