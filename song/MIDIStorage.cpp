#include "MIDIStorage.h"

#include <cstring>
#include <memory>

#include "platform/ByteOrder.h"
#include "platform/VyrError.h"

namespace {
constexpr int32_t kResyncWindow = 20;  // bytes searched for MTrk before a track

bool ChunkLengthOk(int32_t length) { return length >= 0 && length <= kMaxChunkLength; }

int16_t Get16(const XChunk& chunk, int32_t* offset, int16_t* value) {
  unsigned char bytes[2];
  if (int16_t err = chunk.Get(offset, bytes, sizeof bytes)) return err;
  *value = static_cast<int16_t>(ReadBE16(bytes));
  return 0;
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
  stream->SetMarker(0, streamFrom_Start);
  const ChunkHeader header = ChunkHeader_ReadFrom(stream);
  if (header.type != kChunkTypeMThd) return 0;
  stream->SetMarker(0, streamFrom_Start);
  return 1;
}

int16_t MIDIStorage::Read(SeqSong* song) {
  song->Clear();
  if (!IsMIDIStream(mStream)) return kSmfErrNotMidi;

  mStream->SetMarker(0, streamFrom_Start);
  ChunkHeader peek{};
  GetNextChunkHeader(mStream, &peek);
  // The header chunk is bounded like a track chunk: a hostile length must not
  // make us allocate gigabytes.
  if (!ChunkLengthOk(peek.length)) return kSmfErrNotMidi;
  XChunk header(kChunkTypeMThd);
  if (int16_t err = header.ReadFromStream(mStream)) return err;

  int32_t offset = 0;
  int16_t format, numTracks, division;
  if (int16_t err = Get16(header, &offset, &format)) return err;
  song->mFormat = format;
  if (int16_t err = Get16(header, &offset, &numTracks)) return err;
  if (int16_t err = Get16(header, &offset, &division)) return err;
  song->mDivision = division;

  for (int16_t i = 0; i < numTracks; ++i) {
    // Up to 15 stray bytes before a track chunk are skipped.
    const int32_t marker = mStream->GetMarker();
    unsigned char window[kResyncWindow];
    const int32_t got = mStream->ReadData(window, kResyncWindow);
    for (int32_t at = 0; at <= got - 5; ++at) {
      if (std::memcmp(window + at, "MTrk", 4) == 0) {
        mStream->SetMarker(marker + at, streamFrom_Start);
        break;
      }
    }

    ChunkHeader next{};
    GetNextChunkHeader(mStream, &next);
    if (next.type != kChunkTypeMTrk || !ChunkLengthOk(next.length)) return kSmfErrNotMidi;

    auto track = std::make_unique<SeqTrack>();
    if (int16_t err = track->ReadFromStream(mStream)) return err;
    song->AddTrack(track.get());  // raises 'asrt' at the 97th; the track is then released
    track.release();
  }
  return 0;
}

MIDIFile::MIDIFile(const FSSpec& fileSpec) : MIDIStorage(nullptr), mFile(std::make_unique<LFileStream>(&fileSpec)) {
  mStream = mFile.get();
}

MIDIFile::~MIDIFile() = default;

bool MIDIFile::IsOpen() const { return mFile->IsOpen(); }

int MIDIFile::OpenError() const { return mFile->OpenError(); }
