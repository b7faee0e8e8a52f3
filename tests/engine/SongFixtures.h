#pragma once
// Small songs built straight into the song model, event by event, for tests
// that need exact dates and tracks (tests of the file reader path use SmfBytes.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "midi/MEvent.h"
#include "song/IndSong.h"
#include "song/IndTrack.h"

namespace songfix {

/// One event: status byte, then its data bytes as the song model stores them
/// (meta events: type, length byte, payload).
struct Ev {
  int32_t date;
  std::vector<uint8_t> bytes;
};

inline Ev Note(int32_t date, uint8_t chan, uint8_t key, uint8_t vel) {
  return {date, {uint8_t(0x90 | chan), key, vel}};
}
inline Ev Off(int32_t date, uint8_t chan, uint8_t key) { return {date, {uint8_t(0x80 | chan), key, 0}}; }
inline Ev Meta(int32_t date, uint8_t type, std::vector<uint8_t> payload) {
  std::vector<uint8_t> b{0xFF, type, uint8_t(payload.size())};
  b.insert(b.end(), payload.begin(), payload.end());
  return {date, b};
}
inline Ev Tempo(int32_t date, uint32_t us) {
  return Meta(date, 0x51, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
}

inline std::unique_ptr<IndSong> MakeSong(const std::vector<std::vector<Ev>>& tracks,
                                         int32_t division = 480, int32_t tempo = 500000) {
  auto song = std::make_unique<IndSong>();
  for (const auto& events : tracks) {
    auto* track = new IndTrack(song.get());
    for (const Ev& ev : events) {
      track->AddEvent(MEvent{ev.date, ev.bytes[0], int16_t(ev.bytes.size() - 1), ev.bytes.data() + 1});
    }
    song->AddTrack(track);
  }
  song->mDivision = division;
  song->mTempo = tempo;
  return song;
}

}  // namespace songfix
