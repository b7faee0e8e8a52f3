#pragma once
// The state a song has built up at some point of its playing order, as far as
// a seek restores it: the tempo, and per channel the last program (with the
// bank it was chosen from, MSB and LSB), pitch bend, channel pressure, sound-shaping controllers and
// registered parameter settings, each with the place where the song set it.
// A plain value: copies of it are the snapshots of a seek index.
#include <cstdint>
#include <vector>

#include "midi/MEvent.h"
#include "song/SongLimits.h"
#include "song/TempoMap.h"

namespace chase {
/// Where an event stands in the engine's playing order.
struct Pos {
  int32_t date = -1;
  int16_t track = 0;
  int32_t index = 0;
  bool operator<(const Pos& o) const {
    if (date != o.date) return date < o.date;
    if (track != o.track) return track < o.track;
    return index < o.index;
  }
  bool Known() const { return date >= 0; }
};

/// The part of an event that the state depends on, copied out of the track.
struct Event {
  uint8_t status = 0;  // 0xFF: a Set Tempo of value tempo
  uint8_t data0 = 0;
  uint8_t data1 = 0;
  int32_t tempo = 0;
};

/// e's part in the state; false for an event that changes nothing (a note, a
/// meta event other than Set Tempo, a message of the wrong length). Inline:
/// indexing a song passes every event through it.
inline bool Read(const MEvent& e, Event* out) {
  const unsigned char* d = e.DataPtr();
  switch (e.mStatus >> 4) {
    case 0xB:
    case 0xE:
      if (e.mDataLen != 2) return false;
      *out = {e.mStatus, uint8_t(d[0] & 0x7F), uint8_t(d[1] & 0x7F), 0};
      return true;
    case 0xC:
    case 0xD:
      if (e.mDataLen != 1) return false;
      *out = {e.mStatus, uint8_t(d[0] & 0x7F), 0, 0};
      return true;
    case 0xF: {
      const int32_t value = e.mStatus == 0xFF ? tempo::SetTempoValue(d, e.mDataLen) : -1;
      if (value <= 0) return false;
      *out = {0xFF, 0, 0, value};
      return true;
    }
    default:
      return false;
  }
}

struct Value {
  Pos pos;
  uint8_t value = 0;
  uint8_t value2 = 0;  // pitch bend's second byte
  void Set(Pos p, uint8_t v, uint8_t v2 = 0) {
    pos = p;
    value = v;
    value2 = v2;
  }
};

class State {
 public:
  static constexpr int kShapingCount = 8;
  static constexpr int kChasedRpns = 6;

  /// One event, in playing order: every event given before it comes earlier.
  void Take(Pos p, const Event& e);
  int32_t Tempo() const { return mTempo; }
  /// Appends the messages that restore the state, whole messages back to back,
  /// in the order in which the song set their values.
  void AppendMessages(std::vector<uint8_t>& out) const;

 private:
  struct Channel {
    Value controllers[kShapingCount];
    Value bankMsb, bankLsb, program, bend, pressure;
    Value bankMsbAtProgram, bankLsbAtProgram;  // the bank the program was chosen from
    Value rpnMsb, rpnLsb, nrpnMsb, nrpnLsb;    // the parameter selection
    Value rpnData[kChasedRpns], rpnDataLsb[kChasedRpns];
  };
  struct Item;

  static bool IsRpnSelected(const Channel& c, int* number);
  static void Controller(Channel& c, Pos p, uint8_t id, uint8_t v);
  void Items(int ch, std::vector<Item>& out) const;

  Channel mChannels[16];
  int32_t mTempo = kDefaultTempo;
};
}  // namespace chase
