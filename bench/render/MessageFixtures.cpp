#include "bench/render/MessageFixtures.h"

#include <cstdint>

namespace {

constexpr uint16_t kDivision = 96;  // at 120 bpm: a quarter note is 0.5 s

smf::Bytes Song(const smf::Track& track) { return smf::File(0, kDivision).Add(track).ToBytes(); }

smf::Bytes ChannelPressure() {
  smf::Track t;
  t.Program(0, 0, 73).NoteOn(0, 0, 69, 100);
  for (int v = 0; v <= 127; v += 16) t.Channel(24, 0xD0, {uint8_t(v)});
  return Song(t.Channel(48, 0xD0, {0}).NoteOff(48, 0, 69).End(96));
}

smf::Bytes KeyPressure() {
  smf::Track t;
  t.Program(0, 1, 48).NoteOn(0, 1, 60, 100).NoteOn(0, 1, 64, 100);
  for (int v = 0; v <= 127; v += 32) t.Channel(24, 0xA1, {60, uint8_t(v)}).Channel(0, 0xA1, {64, uint8_t(127 - v)});
  return Song(t.NoteOff(96, 1, 60).NoteOff(0, 1, 64).End(96));
}

smf::Bytes BankVariations() {
  // FluidR3 has bank 8 of programs 4, 5, 16 and 38; other banks fall back to bank 0.
  smf::Track t;
  for (uint8_t program : {4, 5, 16, 38}) {
    for (uint8_t bank : {0, 8, 9}) {
      t.Controller(0, 2, 0, bank).Controller(0, 2, 32, 0).Program(0, 2, program);
      t.NoteOn(0, 2, 60, 100).NoteOff(48, 2, 60);
    }
  }
  return Song(t.End(96));
}

smf::Bytes FineHalves() {
  smf::Track t;
  t.Program(0, 3, 52).NoteOn(0, 3, 62, 100);
  // Modulation and volume with their fine halves, fine tuning through data entry's.
  t.Controller(48, 3, 1, 40).Controller(0, 3, 33, 100).Controller(48, 3, 7, 90).Controller(0, 3, 39, 64);
  t.Controller(48, 3, 101, 0).Controller(0, 3, 100, 1).Controller(0, 3, 38, 127).Controller(0, 3, 6, 70);
  t.Controller(48, 3, 32, 1).Program(0, 3, 52).NoteOn(0, 3, 65, 100);
  return Song(t.NoteOff(96, 3, 62).NoteOff(0, 3, 65).End(96));
}

smf::Bytes Parameters() {
  smf::Track t;
  t.Program(0, 4, 80);
  // Bend range 12, then bends; coarse tuning up and down by increments.
  t.Controller(0, 4, 101, 0).Controller(0, 4, 100, 0).Controller(0, 4, 6, 12).Controller(0, 4, 38, 0);
  t.NoteOn(0, 4, 57, 100).Channel(48, 0xE4, {0x7F, 0x7F}).Channel(48, 0xE4, {0x00, 0x20}).Channel(48, 0xE4, {0, 0x40});
  t.Controller(0, 4, 101, 0).Controller(0, 4, 100, 2).Controller(0, 4, 6, 66);
  t.Controller(48, 4, 96, 1).Controller(24, 4, 96, 1).Controller(24, 4, 97, 1);
  // A SoundFont generator by non-registered parameter (120/8: the filter cutoff).
  t.Controller(48, 4, 99, 120).Controller(0, 4, 98, 8).Controller(0, 4, 6, 40).Controller(0, 4, 38, 0);
  t.Controller(48, 4, 101, 127).Controller(0, 4, 100, 127);
  return Song(t.NoteOff(96, 4, 57).End(96));
}

smf::Bytes Resets() {
  smf::Track t;
  const auto phrase = [&t](uint8_t ch) {
    t.Program(0, ch, 40).Controller(0, ch, 7, 60).Controller(0, ch, 10, 10);
    t.NoteOn(0, ch, 60, 100).NoteOff(48, ch, 60).NoteOn(0, 9, 38, 100).NoteOff(24, 9, 38);
  };
  phrase(5);
  t.Sysex(24, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});  // GS reset
  t.NoteOn(24, 5, 60, 100).NoteOff(48, 5, 60);
  phrase(5);
  t.Sysex(24, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});  // XG reset
  t.NoteOn(24, 5, 60, 100).NoteOff(48, 5, 60);
  phrase(5);
  t.Sysex(24, {0x7E, 0x7F, 0x09, 0x01, 0xF7});  // GM on
  t.NoteOn(24, 5, 60, 100).NoteOff(48, 5, 60);
  // Part 3 (channel 2) to drums, then a snare on it.
  t.Sysex(24, {0x41, 0x10, 0x42, 0x12, 0x40, 0x13, 0x15, 0x01, 0x17, 0xF7});
  t.Program(0, 2, 0).NoteOn(24, 2, 38, 100).NoteOff(48, 2, 38);
  return Song(t.End(96));
}

}  // namespace

std::vector<std::pair<std::string, smf::Bytes>> MessageFixtures() {
  return {{"channel_pressure", ChannelPressure()}, {"key_pressure", KeyPressure()},
          {"bank_variations", BankVariations()},   {"fine_halves", FineHalves()},
          {"parameters", Parameters()},             {"resets", Resets()}};
}
