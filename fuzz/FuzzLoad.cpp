// libFuzzer target: reads and builds a song from arbitrary bytes, as the player
// does from a file. Raised error codes are expected outcomes; crashes, leaks,
// undefined behaviour and hangs are findings.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/VyrError.h"
#include "songload/SongLoader.h"
#include "song/TrackCursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  try {
    const SongLoadResult result = LoadSongFromBytes(data, static_cast<int32_t>(size));
    // Walk what was built, so that a broken event array shows up here.
    const IndSong& song = *result.song;
    for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
      const IndTrack& track = *song.GetTrack(t);
      for (TrackCursor c(track); !c.AtEnd(); c.Next()) {
        const MEvent& e = c.Event();
        volatile unsigned char sink = 0;
        for (int32_t b = 0; b < e.mDataLen; ++b) sink = sink ^ e.DataPtr()[b];
        (void)sink;
      }
    }
  } catch (const VyrError&) {
  }
  return 0;
}
