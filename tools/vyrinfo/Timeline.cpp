/*
 * Plays a song on a virtual clock and writes each message into the JSON as the engine delivers it,
 * through a sink that shares the caller's writer.
 */
#include "tools/vyrinfo/Timeline.h"

#include <string>

#include "song/IndSong.h"

namespace {
class JsonSink : public TimedMessageSink {
 public:
  explicit JsonSink(JsonWriter& w) : mW(w) {}
  void Message(int64_t us, const uint8_t* bytes, int32_t len) override {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (int32_t i = 0; i < len; ++i) {
      if (i) hex += ' ';
      // High nibble first: byte 0x9C becomes "9C".
      hex += kHex[bytes[i] >> 4];
      hex += kHex[bytes[i] & 0x0F];
    }
    mW.BeginArray();
    mW.Int(us);
    mW.Latin1String(hex);
    mW.EndArray();
  }

 private:
  JsonWriter& mW;
};
}  // namespace

void WriteTimeline(JsonWriter& w, IndSong* song, const PlaybackControls& controls) {
  w.BeginObject();
  w.Key("division");
  w.Int(song ? song->GetDivision() : 0);
  w.Key("events");
  w.BeginArray();
  JsonSink sink(w);
  // The sink appends during this call, so the events array must stay open around it. A null song
  // leaves the array empty and the end time 0.
  const int64_t endUs = song ? PlayOnVirtualClock(song, sink, controls) : 0;
  w.EndArray();
  w.Key("end_us");
  w.Int(endUs);
  w.EndObject();
}
