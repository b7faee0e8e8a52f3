// libFuzzer target: a song built from arbitrary bytes played through the real
// engine on its virtual clock, as vyrinfo --timeline and the renderer play it,
// at a key and tempo taken from the input. Songs of any length in time play
// (the clock jumps from message to message, so a song of years costs no more
// than one of seconds: overflow there is a finding); only songs of more than
// kMaxEvents events are skipped, so that every run stays short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/virtual/VirtualPlayback.h"
#include "platform/VyrError.h"
#include "songload/SongLoader.h"

namespace {
constexpr int32_t kMaxEvents = 4096;

/// Checks what the engine sends: whole messages, in time order, never before Play.
class CheckingSink : public TimedMessageSink {
 public:
  void Message(int64_t us, const uint8_t* bytes, int32_t len) override {
    if (us < mLastUs || len <= 0 || !(bytes[0] & 0x80)) std::abort();
    mLastUs = us;
  }

 private:
  int64_t mLastUs = 0;
};

int32_t EventCount(const IndSong& song) {
  int32_t count = 0;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) count += song.GetTrack(t)->mNEvents;
  return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  // The first two bytes set the controls; the rest is the file.
  PlaybackControls controls;
  controls.key = static_cast<int16_t>(data[0] % 25 - 12);
  controls.tempoPercent = static_cast<int16_t>(25 + data[1] * 375 / 255);
  try {
    SongLoadResult loaded = LoadSongFromBytes(data + 2, static_cast<int32_t>(size - 2));
    if (EventCount(*loaded.song) > kMaxEvents) return 0;
    CheckingSink sink;
    const int64_t endUs = PlayOnVirtualClock(loaded.song.get(), sink, controls);
    if (endUs < 0) std::abort();
  } catch (const VyrError&) {
    // A song whose load raises is refused by every front end before it plays.
  }
  return 0;
}
