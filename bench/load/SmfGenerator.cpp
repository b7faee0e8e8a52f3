#include "bench/load/SmfGenerator.h"

#include <algorithm>

#include "midi/smfwrite/Lcg.h"
#include "midi/smfwrite/SmfWriter.h"

namespace {

using smf::Lcg;

void WriteConductor(smf::Track& t, int32_t events) {
  t.Text(0, 0x03, "Conductor");
  t.TimeSig(0, 4, 2);
  // Tempo changes fill the track; the last slot is end-of-track. They come at
  // about the voices' pace (some 100 ticks an event), so that the song ends
  // with its music rather than after minutes of tempo changes alone.
  for (int32_t i = t.Events(); i < events - 1; ++i)
    t.Tempo(i == 2 ? 0 : 100, 400000 + static_cast<uint32_t>(i % 50) * 4000);
}

// Returns the tick of the track's last event.
int32_t WriteVoice(smf::Track& t, int index, int32_t events) {
  const auto chan = static_cast<uint8_t>(index % 16);
  Lcg rng(0x5EED0000u + static_cast<uint32_t>(index));
  t.UseRunningStatus();
  t.Text(0, 0x03, "Voice");
  t.Program(0, chan, static_cast<uint8_t>(index % 128));
  t.Sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  // Notes come as on/off pairs (the off as a note-on of velocity 0, so running
  // status carries most of them); every 16th slot is a controller or a pitch
  // bend, every 500th a text event. The random draws are taken in a fixed order
  // (one statement each), so the file is the same whatever the compiler.
  uint8_t note = 60;
  bool sounding = false;
  int32_t tick = 0;
  for (int32_t i = t.Events(); i < events - 1; ++i) {
    // The marker and controller slots come first: checked after the note-off,
    // they would always fall on a note-off's (even) slot and never be written.
    if (i % 500 == 0) {
      t.Text(0, 0x01, "marker text");
    } else if (i % 16 == 0) {
      const uint8_t status = rng.Next(2) == 0 ? 0xB0 : 0xE0;
      const auto d2 = static_cast<uint8_t>(rng.Next(128));
      const auto d1 = static_cast<uint8_t>(rng.Next(128));
      t.Channel(0, static_cast<uint8_t>(status | chan), {d1, d2});
    } else if (sounding) {
      const uint32_t delta = 60 + rng.Next(240);
      t.NoteOn(delta, chan, note, 0);
      tick += static_cast<int32_t>(delta);
      sounding = false;
    } else {
      note = static_cast<uint8_t>(36 + rng.Next(60));
      const auto velocity = static_cast<uint8_t>(40 + rng.Next(80));
      const uint32_t delta = rng.Next(60);
      t.NoteOn(delta, chan, note, velocity);
      tick += static_cast<int32_t>(delta);
      sounding = true;
    }
  }
  return tick;
}

}  // namespace

GeneratedSmf GenerateSmf(int voiceTracks, int32_t eventsPerTrack) {
  GeneratedSmf out;
  smf::File file(1, 480);
  for (int i = 0; i <= voiceTracks; ++i) {
    smf::Track t;
    if (i == 0) WriteConductor(t, eventsPerTrack);
    else out.lastNoteTick = std::max(out.lastNoteTick, WriteVoice(t, i, eventsPerTrack));
    t.End();
    file.Add(t);
    out.events += t.Events();
  }
  out.bytes = file.ToBytes();
  return out;
}
