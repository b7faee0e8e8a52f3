#include "engine/PlayControls.h"

#include "engine/EngineRouting.h"
#include "engine/EngineState.h"
#include "engine/MIDIPlayerEngine.h"
#include "midi/MidiVocabulary.h"

namespace {
int16_t gKey = 0;
uint16_t gMuted = 0;
uint16_t gSoloed = 0;
uint16_t gStruck = 0;
constexpr unsigned char kAllSoundOff = 120;

uint16_t Bit(int ch) { return uint16_t(1u << ch); }

/// The channels that get no note-on: the muted ones, and while any channel is
/// soloed, every one that is not.
uint16_t Silenced(uint16_t muted, uint16_t soloed) { return uint16_t(muted | (soloed ? ~soloed : 0)); }

/// True when ch has a note sounding or its pedal down.
bool Sounds(int ch) {
  const ChanInfoRec& chan = gRealSynth.chans[ch];
  if (chan.sustain != 0) return true;
  for (signed char velocity : chan.notes)
    if (velocity > 0) return true;
  return false;
}

bool IsNoteMessage(unsigned char status) {
  const unsigned char kind = MsgFromStatus(status);
  return kind == 0x8 || kind == 0x9 || kind == 0xA;
}
}  // namespace

namespace controls {
bool Apply(unsigned char status, unsigned char* data, int32_t len) {
  if (!IsNoteMessage(status) || len != 2) return true;
  const int ch = status & 0x0F;
  const bool strikes = MsgFromStatus(status) == 0x9 && data[1] != 0;
  if (strikes) {
    gStruck |= Bit(ch);
    if (Silenced(gMuted, gSoloed) & Bit(ch)) return false;
  }
  if (gKey == 0 || ch == kDrumChannel) return true;
  const int note = (data[0] & 0x7F) + gKey;
  if (note < 0 || note > 127) return false;
  data[0] = static_cast<unsigned char>(note);
  return true;
}

void SetKey(int16_t semitones) {
  if (semitones == gKey) return;
  for (int16_t ch = 0; ch < 16; ++ch)
    if (ch != kDrumChannel) ReleaseSoundingNotes(ch);
  gKey = semitones;
}

int16_t Key() { return gKey; }

void SetChannels(uint16_t muted, uint16_t soloed) {
  const uint16_t before = Silenced(gMuted, gSoloed);
  const uint16_t after = Silenced(muted, soloed);
  for (int16_t ch = 0; ch < 16; ++ch) {
    if (!((after & ~before) & Bit(ch)) || !Sounds(ch)) continue;
    ReleaseSoundingNotes(ch);
    // Released notes ring on while the pedal is down, and their tails after:
    // All Sound Off silences the channel at once (the pedal's value stays).
    unsigned char allSoundOff[3] = {static_cast<unsigned char>(0xB0 | ch), kAllSoundOff, 0};
    MIDIPlayer_ProcessMessage(allSoundOff, 3);
  }
  gMuted = muted;
  gSoloed = soloed;
}

uint16_t Muted() { return gMuted; }

uint16_t Soloed() { return gSoloed; }

uint16_t TakeActivity() {
  uint16_t active = gStruck;
  gStruck = 0;
  for (int ch = 0; ch < 16; ++ch)
    for (signed char velocity : gRealSynth.chans[ch].notes)
      if (velocity > 0) {
        active |= Bit(ch);
        break;
      }
  return active;
}

void Reset() {
  gKey = 0;
  gMuted = 0;
  gSoloed = 0;
  gStruck = 0;
}
}  // namespace controls
