#pragma once
// A read-only stream over a regular file. The operating system's file position
// is the marker.
#include "LStream.h"
#include "PStrings.h"

/// OpenError() values beside errno, for a file that exists but is no regular
/// file: reading a named pipe waits for a writer, a device may never end.
constexpr int kOpenErrNamedPipe = -1;
constexpr int kOpenErrDevice = -2;
constexpr int kOpenErrNotRegular = -3;  // a socket or anything else

class LFileStream : public LStream {
 public:
  /// Opens the file read-only, without waiting: a named pipe with no writer is
  /// refused at once like every other file that is not a regular file. A file
  /// that cannot be opened is not an error here: IsOpen() is false and every
  /// read returns 0 bytes. The path has any length the system accepts.
  explicit LFileStream(const char* path);
  /// The same for the path an FSSpec holds (callers that still pass one).
  explicit LFileStream(const FSSpec* inFileSpec);
  ~LFileStream() override;
  LFileStream(const LFileStream&) = delete;
  LFileStream& operator=(const LFileStream&) = delete;

  bool IsOpen() const { return mFileHandle >= 0; }
  /// 0 when open; else errno of the failed open (EISDIR for a directory) or one
  /// of the kOpenErr... values.
  int OpenError() const { return mOpenError; }

  void SetMarker(int32_t inOffset, EStreamFrom inFromWhere) override;
  int32_t GetMarker() const override;
  void SetLength(int32_t) override {}
  int32_t GetLength() const override { return 0; }
  int32_t PutBytes(const void* inBuffer, int32_t& ioByteCount) override;
  int32_t GetBytes(void* outBuffer, int32_t& ioByteCount) override;
  /// The file's size beyond the marker, as the system tells it now.
  int64_t BytesLeft() const override;

 private:
  int mFileHandle;
  int mOpenError;
};
