#pragma once
// The one road from a file (or bytes) to an IndSong, as the player opens a song,
// shared by the player shell and vyrinfo.
#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/LBroadcaster.h"
#include "platform/LStream.h"
#include "song/IndSong.h"
#include "song/SmfErrors.h"

struct SongLoadResult {
  /// The new song; never nil. For a file that is no MIDI file (or cannot be opened)
  /// it holds only the empty karaoke track, format -1, division 0.
  std::unique_ptr<IndSong> song;
  int16_t readResult = 0;  // MIDIStorage::Read: 0 or an error code (kSmfErr..., kMemFullErr)
  bool built = false;      // IndSongBuilder::Build's flag (false: cancelled or out of memory)
  bool opened = true;      // false when the file could not be opened at all
  int openErrno = 0;       // why not: LFileStream::OpenError (errno or kOpenErr...)
};

/// MIDIFile on path (of any length the system accepts; a directory, a named
/// pipe or a device is not opened), SeqSong + Read, new IndSong, IndSongBuilder
/// SetSource/SetDest/Build, SeqSong deleted. The song is made whatever Read and
/// Build say. Raised errors (VyrError, LoadFaultError from the reader or builder)
/// pass to the caller, with nothing leaked; LoadMessages words them. progress,
/// when given, listens to the builder (50900).
SongLoadResult LoadSongFromFile(const char* path, LListener* progress = nullptr);
/// LoadSongFromFile filling *out step by step, for tools that describe a failed
/// load: when an error is raised, *out keeps what was done before it (opened and
/// openErrno once the file was tried, readResult once read, the song as far as the
/// builder got; nil when the error came before the song was created) and the
/// error passes on.
void LoadSongFromFileInto(const char* path, SongLoadResult* out, LListener* progress = nullptr);
/// The same from a stream that the caller keeps alive.
SongLoadResult LoadSongFromStream(LStream* stream, LListener* progress = nullptr);
/// The same from bytes in memory (through an LDataStream).
SongLoadResult LoadSongFromBytes(const void* bytes, int32_t length, LListener* progress = nullptr);
