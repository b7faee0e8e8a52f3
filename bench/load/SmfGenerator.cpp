#include "bench/load/SmfGenerator.h"

#include <cstring>
#include <initializer_list>

namespace {

class TrackWriter {
 public:
  void Event(uint32_t delta, std::initializer_list<unsigned char> bytes) {
    VarLen(delta);
    mData.insert(mData.end(), bytes);
    ++mEvents;
    mRunning = 0;
  }
  /// A two-data-byte channel message, its status left out when running status allows.
  void Channel(uint32_t delta, unsigned char status, unsigned char d1, unsigned char d2) {
    if (status == mRunning) {
      Event(delta, {d1, d2});
    } else {
      Event(delta, {status, d1, d2});
    }
    mRunning = status;
  }
  void Meta(uint32_t delta, unsigned char type, const char* text) {
    const auto n = static_cast<uint32_t>(std::strlen(text));
    Event(delta, {0xFF, type});
    VarLen(n);
    mData.insert(mData.end(), text, text + n);
  }
  void SysEx(uint32_t delta, std::initializer_list<unsigned char> body) {
    Event(delta, {0xF0});
    VarLen(static_cast<uint32_t>(body.size()));
    mData.insert(mData.end(), body);
  }
  int32_t Events() const { return mEvents; }

  /// Appends end-of-track and the chunk (header and data) to file.
  void Finish(std::vector<unsigned char>& file) {
    Event(0, {0xFF, 0x2F, 0x00});
    const auto n = static_cast<uint32_t>(mData.size());
    file.insert(file.end(), {'M', 'T', 'r', 'k', static_cast<unsigned char>(n >> 24),
                             static_cast<unsigned char>(n >> 16),
                             static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
    file.insert(file.end(), mData.begin(), mData.end());
  }

 private:
  void VarLen(uint32_t v) {
    unsigned char buf[5];
    int i = 4;
    buf[i] = v & 0x7F;
    while ((v >>= 7) != 0) buf[--i] = static_cast<unsigned char>(0x80 | (v & 0x7F));
    mData.insert(mData.end(), buf + i, buf + 5);
  }

  std::vector<unsigned char> mData;
  int32_t mEvents = 0;
  unsigned char mRunning = 0;  // meta and system exclusive events cancel running status
};

// A small linear congruential generator: repeatable across runs and machines.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : mState(seed) {}
  uint32_t Next(uint32_t bound) {
    mState = mState * 1664525u + 1013904223u;
    return (mState >> 8) % bound;
  }

 private:
  uint32_t mState;
};

void WriteConductor(TrackWriter& t, int32_t events) {
  t.Meta(0, 0x03, "Conductor");
  t.Event(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  // Tempo changes fill the track; the last slot is end-of-track.
  for (int32_t i = t.Events(); i < events - 1; ++i) {
    const uint32_t tempo = 400000 + static_cast<uint32_t>(i % 50) * 4000;
    t.Event(i == 2 ? 0 : 480, {0xFF, 0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                               static_cast<unsigned char>(tempo >> 8),
                               static_cast<unsigned char>(tempo)});
  }
}

void WriteVoice(TrackWriter& t, int index, int32_t events) {
  const auto chan = static_cast<unsigned char>(index % 16);
  Lcg rng(0x5EED0000u + static_cast<uint32_t>(index));
  t.Meta(0, 0x03, "Voice");
  t.Event(0, {static_cast<unsigned char>(0xC0 | chan), static_cast<unsigned char>(index % 128)});
  t.SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  // Notes come as on/off pairs (the off as a note-on of velocity 0, so running
  // status carries most of them); every 16th slot is a controller or a pitch
  // bend, every 500th a text event.
  const auto noteOn = static_cast<unsigned char>(0x90 | chan);
  unsigned char note = 60;
  bool sounding = false;
  for (int32_t i = t.Events(); i < events - 1; ++i) {
    if (sounding) {
      t.Channel(60 + rng.Next(240), noteOn, note, 0);
      sounding = false;
    } else if (i % 500 == 0) {
      t.Meta(0, 0x01, "marker text");
    } else if (i % 16 == 0) {
      const unsigned char status = rng.Next(2) == 0 ? 0xB0 : 0xE0;
      t.Channel(0, static_cast<unsigned char>(status | chan), static_cast<unsigned char>(rng.Next(128)),
                static_cast<unsigned char>(rng.Next(128)));
    } else {
      note = static_cast<unsigned char>(36 + rng.Next(60));
      t.Channel(rng.Next(60), noteOn, note, static_cast<unsigned char>(40 + rng.Next(80)));
      sounding = true;
    }
  }
}

}  // namespace

GeneratedSmf GenerateSmf(int voiceTracks, int32_t eventsPerTrack) {
  GeneratedSmf out;
  const int tracks = voiceTracks + 1;
  out.bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<unsigned char>(tracks >> 8),
               static_cast<unsigned char>(tracks), 480 >> 8, 480 & 0xFF};
  for (int i = 0; i < tracks; ++i) {
    TrackWriter t;
    if (i == 0) WriteConductor(t, eventsPerTrack);
    else WriteVoice(t, i, eventsPerTrack);
    t.Finish(out.bytes);
    out.events += t.Events();
  }
  return out;
}
