#pragma once
// A read-only stream over a file. The operating system's file position is the
// marker.
#include "LStream.h"
#include "PStrings.h"

class LFileStream : public LStream {
 public:
  /// Opens the file read-only. A file that cannot be opened is not an error
  /// here: IsOpen() is false and every read returns 0 bytes.
  explicit LFileStream(const FSSpec* inFileSpec);
  ~LFileStream() override;
  LFileStream(const LFileStream&) = delete;
  LFileStream& operator=(const LFileStream&) = delete;

  bool IsOpen() const { return mFileHandle >= 0; }
  /// errno of the failed open, 0 when open.
  int OpenError() const { return mOpenError; }

  void SetMarker(int32_t inOffset, EStreamFrom inFromWhere) override;
  int32_t GetMarker() const override;
  void SetLength(int32_t) override {}
  int32_t GetLength() const override { return 0; }
  int32_t PutBytes(const void* inBuffer, int32_t& ioByteCount) override;
  int32_t GetBytes(void* outBuffer, int32_t& ioByteCount) override;

 private:
  int mFileHandle;
  int mOpenError;
};
