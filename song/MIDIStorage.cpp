#include "MIDIStorage.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ByteOrder.h"
#include "platform/VyrError.h"
#include "song/SmfStart.h"

namespace {
constexpr int32_t kResyncWindow = 20;  // bytes searched for MTrk before a track
constexpr int32_t kChunkHeaderSize = 8;

int16_t Get16(const XChunk& chunk, int32_t* offset, int16_t* value) {
  unsigned char bytes[2];
  if (int16_t err = chunk.Get(offset, bytes, sizeof bytes)) return err;
  *value = static_cast<int16_t>(ReadBE16(bytes));
  return 0;
}

/// A chunk type is four printable ASCII characters.
bool IsChunkType(int32_t type) {
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t c = (static_cast<uint32_t>(type) >> shift) & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

/// Places the marker on the next track chunk: up to 15 stray bytes before it
/// are skipped, and chunks of other types by their length, as the format lets
/// a file hold chunks a reader does not know. False when no track chunk follows.
bool FindTrackChunk(LStream* stream) {
  for (;;) {
    const int32_t marker = stream->GetMarker();
    unsigned char window[kResyncWindow];
    const int32_t got = stream->ReadData(window, kResyncWindow);
    for (int32_t at = 0; at <= got - 5; ++at) {
      if (std::memcmp(window + at, "MTrk", 4) == 0) {
        stream->SetMarker(marker + at, streamFrom_Start);
        return true;
      }
    }
    stream->SetMarker(marker, streamFrom_Start);
    ChunkHeader other{};
    GetNextChunkHeader(stream, &other);
    if (!IsChunkType(other.type)) return false;
    // Past the end of the file the next window reads nothing, and the search ends.
    const int64_t next = int64_t{marker} + kChunkHeaderSize + static_cast<uint32_t>(other.length);
    if (next > INT32_MAX) return false;
    stream->SetMarker(static_cast<int32_t>(next), streamFrom_Start);
  }
}
}  // namespace

int16_t GetNextChunkHeader(LStream* stream, ChunkHeader* header) {
  const int32_t marker = stream->GetMarker();
  int16_t result = 0;
  try {
    *header = ChunkHeader_ReadFrom(stream);
  } catch (const VyrError& e) {
    *header = ChunkHeader{0, 0};
    result = static_cast<int16_t>(e.Code());
  }
  stream->SetMarker(marker, streamFrom_Start);
  return result;
}

int16_t IsMIDIStream(LStream* stream) {
  if (!stream) return 0;
  const int32_t start = FindSmfStart(stream);
  if (start < 0) return 0;
  stream->SetMarker(start, streamFrom_Start);
  return 1;
}

int16_t MIDIStorage::Read(SeqSong* song) {
  song->Clear();
  if (!IsMIDIStream(mStream)) return kSmfErrNotMidi;

  ChunkHeader peek{};
  GetNextChunkHeader(mStream, &peek);
  // A header longer than this is no header a writer made.
  if (peek.length < 0 || peek.length > kMaxHeaderLength) return kSmfErrNotMidi;
  XChunk header(kChunkTypeMThd);
  if (int16_t err = header.ReadFromStream(mStream)) return err;

  int32_t offset = 0;
  int16_t format, numTracks, division;
  if (int16_t err = Get16(header, &offset, &format)) return err;
  song->mFormat = format;
  if (int16_t err = Get16(header, &offset, &numTracks)) return err;
  if (int16_t err = Get16(header, &offset, &division)) return err;
  song->mDivision = division;

  // The count is unsigned 16 bits: read signed, 32,768 and more counted no track
  // at all. Beyond 96 the 97th track chunk found is refused.
  const uint16_t declaredTracks = static_cast<uint16_t>(numTracks);
  for (uint32_t i = 0; i < declaredTracks; ++i) {
    if (!FindTrackChunk(mStream)) return kSmfErrTracksMissing;
    auto track = std::make_unique<SeqTrack>();
    if (int16_t err = track->ReadFromStream(mStream)) return err;
    song->AddTrack(track.get());  // raises at the 97th; the track is then released
    track.release();
  }
  return 0;
}

MIDIFile::MIDIFile(const char* path) : MIDIStorage(nullptr), mFile(std::make_unique<LFileStream>(path)) {
  mStream = mFile.get();
}

MIDIFile::MIDIFile(const FSSpec& fileSpec) : MIDIStorage(nullptr), mFile(std::make_unique<LFileStream>(&fileSpec)) {
  mStream = mFile.get();
}

MIDIFile::~MIDIFile() = default;

bool MIDIFile::IsOpen() const { return mFile->IsOpen(); }

int MIDIFile::OpenError() const { return mFile->OpenError(); }
