#include "SongLoader.h"

#include <malloc.h>

#include "song/IndSongBuilder.h"
#include "song/MIDIStorage.h"
#include "song/SeqSong.h"

namespace {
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
  seqSong.reset();  // step 6: the raw song is gone as soon as the conversion is done
  // Its chunks, freed in the middle of the heap, would stay resident: as much
  // memory again as the song itself takes. Giving them back costs a few ms.
  malloc_trim(0);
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
