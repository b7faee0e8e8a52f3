#pragma once
// A byte stream with a marker (the read position). Subclasses supply the bytes.
#include <cstdint>

enum EStreamFrom : int32_t { streamFrom_Start = 1, streamFrom_End = 2, streamFrom_Marker = 3 };

class LStream {
 public:
  virtual ~LStream() = default;

  /// Moves the marker; the base keeps it within 0 .. GetLength().
  virtual void SetMarker(int32_t inOffset, EStreamFrom inFromWhere);
  virtual int32_t GetMarker() const { return mMarker; }
  virtual void SetLength(int32_t inLength) { mLength = inLength; }
  virtual int32_t GetLength() const { return mLength; }
  /// Writes ioByteCount bytes at the marker; ioByteCount becomes the count written.
  /// Returns 0 or an error code.
  virtual int32_t PutBytes(const void* inBuffer, int32_t& ioByteCount) = 0;
  /// Reads up to ioByteCount bytes at the marker; ioByteCount becomes the count
  /// read (a short read at the end is no error). Returns 0 or an error code.
  virtual int32_t GetBytes(void* outBuffer, int32_t& ioByteCount) = 0;
  /// GetBytes without the error code: the number of bytes actually read.
  virtual int32_t ReadData(void* outBuffer, int32_t inByteCount);
  /// How many bytes reads at the marker can still get, so that a reader can
  /// size its buffer once; -1 when the stream cannot tell.
  virtual int64_t BytesLeft() const { return -1; }

 protected:
  int32_t mMarker = 0;
  int32_t mLength = 0;
};

/// A read-only stream over bytes that the caller keeps alive.
class LDataStream : public LStream {
 public:
  LDataStream(const void* data, int32_t length);
  int32_t PutBytes(const void* inBuffer, int32_t& ioByteCount) override;
  int32_t GetBytes(void* outBuffer, int32_t& ioByteCount) override;
  int64_t BytesLeft() const override { return int64_t{mLength} - mMarker; }

 private:
  const unsigned char* mData;
};
