#pragma once
// The Standard MIDI File reader: fills a SeqSong from a byte stream.
#include <cstdint>
#include <memory>

#include "platform/LFileStream.h"
#include "platform/LStream.h"
#include "song/SeqSong.h"
#include "song/XChunk.h"

/// Peeks at the chunk header at the marker and puts the marker back. 0, or the
/// code of an error raised by the stream (the header then stays zero-filled).
int16_t GetNextChunkHeader(LStream* stream, ChunkHeader* header);
/// True when the stream holds a chunk of type MThd where FindSmfStart finds
/// one: at the start, in an RMID file's data or after a few stray bytes. The
/// marker is then left on it.
int16_t IsMIDIStream(LStream* stream);

class MIDIStorage {
 public:
  /// Reads from inStream, which the caller keeps alive.
  explicit MIDIStorage(LStream* inStream) : mStream(inStream) {}
  virtual ~MIDIStorage() = default;
  MIDIStorage(const MIDIStorage&) = delete;
  MIDIStorage& operator=(const MIDIStorage&) = delete;

  /// Clears song and fills it from the stream, from the header chunk that
  /// IsMIDIStream finds: 0, kSmfErrNotMidi, kSmfErrChunkEnd
  /// (a header shorter than 6 bytes) or kMemFullErr. Tracks read before a failure
  /// stay in the song. Raises 'asrt' at a 97th track.
  int16_t Read(SeqSong* song);

  LStream* mStream;  // not owned here
};

/// A MIDIStorage over a file stream that it opens and owns.
class MIDIFile : public MIDIStorage {
 public:
  /// Opens path, of any length the system accepts (LFileStream).
  explicit MIDIFile(const char* path);
  explicit MIDIFile(const FSSpec& fileSpec);
  ~MIDIFile() override;

  /// Whether the file could be opened, and why not (LFileStream::OpenError).
  bool IsOpen() const;
  int OpenError() const;

 private:
  std::unique_ptr<LFileStream> mFile;
};
