/*
 * Makes a uniquely named file in the constructor and unlinks it in the destructor, so a test can
 * hand bytes to code that takes a path.
 */
#pragma once
// A file of given bytes in /tmp for the life of the object.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

class TempFile {
 public:
  explicit TempFile(std::string_view bytes) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char name[] = "/tmp/vyr_test_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    mPath = name;
  }
  template <class ByteVector>
    requires requires(const ByteVector& b) { b.data(); b.size(); }
  explicit TempFile(const ByteVector& bytes)
      : TempFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}
  ~TempFile() { unlink(mPath.c_str()); }
  // A copy's destructor would unlink the file while the other object still names it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};
