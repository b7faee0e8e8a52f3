#include "SongLoader.h"

#include <malloc.h>

#include <mutex>

#include "songload/IndSongBuilder.h"
#include "song/MIDIStorage.h"
#include "song/SeqSong.h"

namespace {
constexpr int64_t kTrimFromBytes = 4 << 20;

int64_t RawBytes(const SeqSong& song) {
  int64_t bytes = 0;
  for (int16_t i = 0; i < song.mNTracks; ++i)
    if (song.mTracks[i]) bytes += song.mTracks[i]->mHandleSize;
  return bytes;
}

/// Reading and building over a reader that is already bound to its stream,
/// filling result as it goes.
void ReadAndBuildInto(MIDIStorage& storage, LListener* progress, SongLoadResult& result) {
  auto seqSong = std::make_unique<SeqSong>();
  result.readResult = storage.Read(seqSong.get());
  result.song = std::make_unique<IndSong>();
  IndSongBuilder builder;
  builder.SetSource(seqSong.get());
  builder.SetDest(result.song.get());
  if (progress) builder.AddListener(progress);
  result.built = builder.Build() != 0;
  const bool large = RawBytes(*seqSong) >= kTrimFromBytes;
  seqSong.reset();  // step 6: the raw song is gone as soon as the conversion is done
  // A large song's chunks, freed in the middle of the heap, would stay
  // resident: as much memory again as the song itself takes. Giving them back
  // costs a few ms; small ones the allocator reuses (a library scan reads
  // thousands of songs on several threads).
  if (large) {
    // One at a time: behind a sanitizer's allocator the first call sets up
    // glibc's own unused heap, which two threads at once do not survive.
    static std::mutex trimming;
    std::lock_guard lock(trimming);
    malloc_trim(0);
  }
}

SongLoadResult ReadAndBuild(MIDIStorage& storage, LListener* progress) {
  SongLoadResult result;
  ReadAndBuildInto(storage, progress, result);
  return result;
}
}  // namespace

SongLoadResult LoadSongFromFile(const char* path, LListener* progress) {
  SongLoadResult result;
  LoadSongFromFileInto(path, &result, progress);
  return result;
}

void LoadSongFromFileInto(const char* path, SongLoadResult* out, LListener* progress) {
  // The path goes to the system as it is: no length-prefixed copy to cap its length.
  MIDIFile file(path);
  out->opened = file.IsOpen();
  out->openErrno = file.OpenError();
  ReadAndBuildInto(file, progress, *out);
}

SongLoadResult LoadSongFromStream(LStream* stream, LListener* progress) {
  MIDIStorage storage(stream);
  return ReadAndBuild(storage, progress);
}

SongLoadResult LoadSongFromBytes(const void* bytes, int32_t length, LListener* progress) {
  LDataStream stream(bytes, length);
  return LoadSongFromStream(&stream, progress);
}
