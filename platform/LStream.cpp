/*
 * Moves the marker within the stream's length and copies bytes from the caller's memory at that
 * point. Each read advances the marker by what it delivered, so the next one continues there.
 */
#include "LStream.h"

#include <cstring>

void LStream::SetMarker(int32_t inOffset, EStreamFrom inFromWhere) {
  // Summed in 64 bits, so that marker plus offset cannot overflow before the clamp.
  int64_t target = inOffset;
  if (inFromWhere == streamFrom_End) target += GetLength();
  else if (inFromWhere == streamFrom_Marker) target += mMarker;
  if (target < 0) target = 0;
  if (target > GetLength()) target = GetLength();
  mMarker = static_cast<int32_t>(target);
}

int32_t LStream::ReadData(void* outBuffer, int32_t inByteCount) {
  int32_t count = inByteCount;
  if (GetBytes(outBuffer, count) != 0) return count < 0 ? 0 : count;
  return count;
}

LDataStream::LDataStream(const void* data, int32_t length)
    : mData(static_cast<const unsigned char*>(data)) {
  mLength = length < 0 ? 0 : length;
}

int32_t LDataStream::PutBytes(const void*, int32_t&) { return 0; }

int32_t LDataStream::GetBytes(void* outBuffer, int32_t& ioByteCount) {
  int32_t n = ioByteCount < 0 ? 0 : ioByteCount;
  // With length 10 and marker 8, a request for 5 yields 2.
  if (n > mLength - mMarker) n = mLength - mMarker;
  if (n > 0) std::memcpy(outBuffer, mData + mMarker, static_cast<std::size_t>(n));
  mMarker += n;
  ioByteCount = n;
  return 0;
}
