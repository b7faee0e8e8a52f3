#pragma once
// A FILE* that writes into memory, for code that prints: what was written
// is read back as text.
#include <cstdio>
#include <cstdlib>
#include <string>

class MemoryFile {
 public:
  MemoryFile() : mFile(open_memstream(&mBuffer, &mSize)) {}
  ~MemoryFile() {
    std::fclose(mFile);
    std::free(mBuffer);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::FILE* File() { return mFile; }
  /// Everything written so far.
  std::string Text() {
    std::fflush(mFile);
    return std::string(mBuffer, mSize);
  }

 private:
  char* mBuffer = nullptr;
  size_t mSize = 0;
  std::FILE* mFile;
};
