#include "song/SmfStart.h"

#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"

namespace {
constexpr int32_t kRiffHeaderSize = 12;  // "RIFF", size, "RMID"
constexpr int32_t kRiffChunkHeaderSize = 8;
// Writers put a `data` chunk first or after an INFO list or two; a file of
// tiny chunks is not walked to its end.
constexpr int kMaxRiffChunksBeforeData = 64;

/// The offset of the data of the RMID file's `data` chunk, -1 when the stream
/// is no RMID file or has none. RIFF lengths are little-endian, each chunk
/// padded to an even length.
int32_t FindRmidData(LStream* stream) {
  unsigned char head[kRiffHeaderSize] = {};
  stream->SetMarker(0, streamFrom_Start);
  if (stream->ReadData(head, kRiffHeaderSize) != kRiffHeaderSize) return -1;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "RMID", 4) != 0) return -1;
  int64_t at = kRiffHeaderSize;
  for (int i = 0; i < kMaxRiffChunksBeforeData && at + kRiffChunkHeaderSize <= INT32_MAX; ++i) {
    unsigned char chunk[kRiffChunkHeaderSize];
    stream->SetMarker(static_cast<int32_t>(at), streamFrom_Start);
    if (stream->ReadData(chunk, kRiffChunkHeaderSize) != kRiffChunkHeaderSize) return -1;
    if (std::memcmp(chunk, "data", 4) == 0) return static_cast<int32_t>(at + kRiffChunkHeaderSize);
    const uint32_t length = ReadLE32(chunk + 4);
    at += kRiffChunkHeaderSize + int64_t{length} + (length & 1);
  }
  return -1;
}

/// The offset of the first "MThd" in the kMaxBytesBeforeHeader + 4 bytes from
/// `from`, -1 when there is none.
int32_t FindHeaderType(LStream* stream, int32_t from) {
  std::vector<unsigned char> window(kMaxBytesBeforeHeader + 4);
  stream->SetMarker(from, streamFrom_Start);
  const int32_t got = stream->ReadData(window.data(), static_cast<int32_t>(window.size()));
  for (int32_t at = 0; at + 4 <= got; ++at)
    if (std::memcmp(window.data() + at, "MThd", 4) == 0) return from + at;
  return -1;
}
}  // namespace

int32_t FindSmfStart(LStream* stream) {
  const int32_t marker = stream->GetMarker();
  int32_t start = -1;
  const int32_t rmidData = FindRmidData(stream);
  if (rmidData >= 0) start = FindHeaderType(stream, rmidData);
  if (start < 0) start = FindHeaderType(stream, 0);
  stream->SetMarker(marker, streamFrom_Start);
  return start;
}
